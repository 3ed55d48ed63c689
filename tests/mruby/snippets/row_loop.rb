# A loop of plain Ruby: the row names a line of the loop at each clock read.
i = 0
while i < 300_000
  i += 1
end
Probe.row(i)
