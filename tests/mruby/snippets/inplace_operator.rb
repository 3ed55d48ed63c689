# In-place arithmetic on locals (`t += 3`, `t = t - 2`) whose values are
# objects with Ruby operators: the operator's call leaves the locals after
# `t` as they were, also when the operator defines a singleton method.
class Num
  def initialize(v) @v = v end
  def +(o) Num.new(@v + o) end
  def -(o) Num.new(@v - o) end
  def inspect() "#<Num #{@v}>" end
end
t = Num.new(1)
u1 = 1; u2 = 2; u3 = 3; u4 = 4; u5 = 5; u6 = 6
t += 3
t = t - 2
p [t, u1, u2, u3, u4, u5, u6]

class Acc
  def initialize(v) @v = v end
  def +(o)
    def self.seen() true end
    Acc.new(@v + o)
  end
  def to_s() "acc #{@v}" end
end
a = Acc.new(1)
s1 = "x"; s2 = "y"; s3 = "z"
a += 3
puts s1 + s2 + s3, a.to_s

# The same in a block, on a local of the block and on one of its method.
def twice(x)
  [1, 2].map { |i| w = x; w += i; [w, i, x] }
end
p twice(Num.new(10))
