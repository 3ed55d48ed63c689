# Raises with a to_str of nil's own in place: a run under the debugger gives
# nil as its value, and the error path converts that value (the method runs,
# making objects) while the exception is set aside.
class NilClass
  def to_str
    made = []
    40.times { |i| made << "made #{i} " * 4 }
    made.join
  end
end
raise "raised under the debugger"
