# One long call of a module method: the host reads the row while it runs.
a = [1, 2, 3].map { |v| v * 2 }
Probe.hold(a.size)
a.size
