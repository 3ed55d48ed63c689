# `recv&.attr op= value` does nothing and gives nil where recv is nil, as
# `recv&.attr = value` does.
Pt = Struct.new(:n, :m)
a = nil
b = Pt.new(1, [1])
a&.n += 2
b&.n += 2
p a, b.n
p((a&.n += 1), (b&.n += 1), (a&.n ||= 5), (b&.m &&= 3), (a&.m &&= 4))
p [nil, Pt.new(0)].map { |o| o&.n -= 1 }
