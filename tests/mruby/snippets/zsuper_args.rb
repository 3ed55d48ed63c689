# A bare super passes the method's parameters as they are now: its named
# keywords after the pairs of its keyword-rest hash, and a rest parameter
# the method set to another value spread as `*value` spreads it.
class Shown
  def m(*a, **k, &b) = [a, k, b ? b.call : nil]
  def n(*a, **k) = [:n, a, k]
  def m2(*a, **k) = [:m2, a, k]
end
class Keywords < Shown
  def m(a, k: 1, **o) = super
  def n(a, k:) = [0].map { k += 1; super }.first
  def m2(a, *r, j: 2) = (raise "x" rescue super)
end
class Rests < Shown
  def m(x, *r, y) = (r = nil; super)
  def n(*r) = (r = 5; [1].map { super }.first)
  def m2(*r, k: 1) = (r = [7, 8]; super)
end
o = Keywords.new
p o.m(1, k: 2, z: 3), o.m(1), o.m(1) { :blk }
p o.n(4, k: 9), o.m2(1, 2, j: 3)
r = Rests.new
p r.m(1, 2, 3), r.n(3), r.m2(k: 4)
