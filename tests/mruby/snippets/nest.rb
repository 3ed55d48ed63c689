# Nests arrays until the interpreter refuses a new heap page: at that point
# no object can be made, not even the text of the error.
a = []
loop { a = [a] }
