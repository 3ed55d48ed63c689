# An array or hash shown again beside itself is shown whole; only one shown
# inside itself is marked as recursion.
a = [1]
p [a, a]
h = { 1 => 2 }
p [h, h], { a: h, b: [h, a] }
b = [1]
b << b
p b, [b, b]
g = {}
g[:x] = g
p g, [g, g]
c = [a, h]
p [c, c, [c]]
