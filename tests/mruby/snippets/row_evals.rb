# Code made and collected while the host reads the row: each evaluated text
# is compiled into code of its own, which the collector frees.
Probe.mark
k = 0
1500.times do |i|
  k += instance_eval("#{i} + 1")
  GC.start if i % 8 == 0
end
Probe.row(k)
