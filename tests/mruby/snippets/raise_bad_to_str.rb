# Ends with an exception whose to_str gives no String, so it does not convert.
class NumberError < StandardError
  def to_str
    5
  end
end
raise NumberError, "does not convert"
