# Ends with an exception that converts to a String through to_str.
class TextError < StandardError
  def to_str
    "text error"
  end
end
raise TextError, "converts"
