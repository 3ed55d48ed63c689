# A join of numbers and items, made in one call: every number becomes a
# String that the GC arena holds until the join returns, so the arena grows
# past its 100 slots, and again past 150, while the items' to_s run inside
# the join. Memory refused in an item's to_s is rescued there and its String
# made again, and the join goes on: an arena that could not grow keeps the
# size of the block it has. Refused elsewhere, the join is made again. Every
# run prints the same.
class Item
  def initialize(k)
    @k = k
  end

  def to_s
    "<#{@k}>"
  rescue NoMemoryError
    retry
  end
end

size = begin
  list = []
  160.times { |k| list << k << Item.new(k) }
  list.join(",").size
rescue NoMemoryError
  retry
end
p size
