# Ends with an exception nobody rescues.
x = 40 + 2
raise "boom #{x}"
