# Constructs of valid scripts that mrbc writes in ways an instruction check
# must know: a singleton method in a class (mrbc puts its procedure one
# register past the class body's count), a rescue modifier inside a string
# interpolation and one inside an ensure clause.
class Helper
  def self.twice(x) x * 2 end
end
v = "x"
s = "value #{Integer(v) rescue '?'}"
closed = begin
  Helper.twice(21)
ensure
  WrpFileApi.close(-1) rescue nil
end
puts Helper.twice(2), s, closed
# Optional arguments whose defaults read the arguments before them, read
# by a block.
def span(from, to = from, step = to - from)
  [0].map { [from, to, step] }.first
end
p span(1), span(1, 4)
