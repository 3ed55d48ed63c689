# Locals for the watch expressions to leave alone: e and err, the names a
# rescue clause binds, at the top level, in a method with a rescue clause of
# its own, and in blocks that write the locals around them.
e = 7
err = "kept"
x = [1, 2]
def m(a, e = 3)
  ex = a * e
  [1, 2].each do |i|
    ex += i
    e += 1
  end
  begin
    raise ArgumentError, "in m" if a > 1
  rescue => err
    ex += err.message.size
  end
  ex + e
end
y = m(2)
z = e * y
[3, 4].each { |k| z += k * e }
begin
  raise "boom" if z > 0
rescue => ex
  err += ex.message
end
puts [e, err, x, y, z].inspect
