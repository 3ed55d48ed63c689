# The mruby half of the loop benchmark: 100,000 additions, each with a
# compare and a jump.
i = 0
while i < 100000
  i += 1
end
