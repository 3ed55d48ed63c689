# An exception of a class without a name, whose inspect raises: the message
# is the name mruby gives the class.
nameless = Class.new(StandardError) do
  def inspect
    raise "no inspect"
  end
end
raise nameless, "nameless"
