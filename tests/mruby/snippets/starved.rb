# Fills the interpreter until not one more object can be made (a loop
# without a block leaves nothing to collect), then asks for a caption: the
# platform gives its text, but the String of the result cannot be made.
id = "T1"
a = []
begin
  while true
    a = [a]
  end
rescue NoMemoryError
end
WrpApi.LangCaption(id, false)
