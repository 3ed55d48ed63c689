# block_given? in methods with keyword parameters and in methods of 15 or
# more parameters (their arguments and keywords as the call gave them), and
# in blocks inside them.
def kw(a, b: 1); block_given?; end
def only_kw(b: 1, **rest); block_given?; end
def fifteen(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, k: 0)
  [a1, a15, k, block_given?]
end
def sixteen(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16)
  [a1, a16, block_given?, [1].map { block_given? }]
end
def sixteen_kw(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, k: 0)
  [a16, k, block_given?]
end
p [kw(1), kw(1, b: 2), kw(1) {}, kw(1, b: 2) {}, only_kw, only_kw(c: 3), only_kw {}]
p [fifteen(*1..15), fifteen(*1..15, k: 5), fifteen(*1..15, k: 6) {}]
p [sixteen(*1..16), sixteen(*1..16) {}]
p [sixteen_kw(*1..16), sixteen_kw(*1..16, k: 7), sixteen_kw(*1..16, k: 8) {}]
