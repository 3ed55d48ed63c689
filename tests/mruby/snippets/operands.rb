# Operands of every kind for the instruction check's cases: a method (a child
# irep), calls with symbols, a pool float and string, registers, conditional
# jumps and a rescue handler.
def pick(x, y = 2)
  x > y ? x : y
end
r = begin
  pick(3, 1.5)
rescue ArgumentError
  "none"
end
r = :small if r == 3
r
