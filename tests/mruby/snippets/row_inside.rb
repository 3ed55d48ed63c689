# Every instruction of a long call lies in mruby's own Ruby code, which has
# no lines: the row names the line of the call.
a = Array.new(100_000, 1)
s = a.inject(:+)
Probe.row(s)
