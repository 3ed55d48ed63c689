# The mruby half of the loop benchmark, the work of the bytecode loop: a
# Float counter (the bytecode's values are doubles), 100,000 additions, each
# with a less-than compare and a jump.
i = 0.0
while i < 100000.0
  i += 1.0
end
