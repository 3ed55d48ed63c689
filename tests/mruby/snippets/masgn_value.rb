# A multiple assignment used as a value gives its right side whole, also
# when the right side is a list of literals.
x = 9
p((a, *b = [5]))
p((a, b = 5, 6), a, b)
v = (c, *d, e = 1, 2, 3, 4)
p v, c, d, e, x
