# Instructions whose operands the VM relies on: damaged copies of this image
# point them at the wrong register and must stop on a ScriptError.
n = 7
s = "s"
a = [1, 2]
list = [*a, n]
text = "#{n}x"
sym = :"k#{n}"
x, *rest = a
def twice(*args) args.size * 2 end
class Box
  def size() 3 end
end
got = twice(*a)
r = begin
  [1].each { |i| break i + n }
ensure
  n += 1
end
p [list, text, sym, x, rest, got, Box.new.size, r, n]
