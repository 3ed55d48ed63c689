# Endless methods written without parentheses reach the block they were
# called with: a bare super passes it on (inside an interpolation, from a
# block, with locals of the body), yield calls it, block_given? sees it.
class A
  def to_s = "(a)"
  def each_pair(*a, &b) = [a, b ? b.call : :none]
  def self.make = "made"
end
class B < A
  def to_s = "#{super}+b"
  def each_pair = [1].map { super }
  def self.make = "#{super} twice"
end
puts B.new.to_s
p B.new.each_pair { 3 }, B.new.each_pair
puts B.make
def pair = [1, yield]
def given = block_given?
def joined = (x = 4; "#{x}#{yield x}")
p pair { 2 }, given, given {}, joined { |v| v * 2 }
