# Raises with a to_str of nil's own in place: a run under the debugger gives
# nil as its value, and the error path tries to convert that value (the
# method runs, making strings, and gives no String) while the exception is
# set aside; the message is then made from the exception.
class NilClass
  def to_str
    made = []
    40.times { |i| made << "made #{i} " * 4 }
    made.size
  end
end
raise "raised under the debugger"
