# What an opened interpreter state gives its first script: the core classes
# and mruby's own Ruby code, the gems (sprintf, print, struct, numeric-ext)
# and the script modules; a return from a block at the top level ends it.
Pair = Struct.new(:a, :b)
pair = Pair.new(3, 4)
h = { one: 1, "two" => [2, 2] }
list = [5, 1, 4].sort.map { |x| x * 2 }
puts format("%03d|%-4s|%x|%.2f", pair.a + pair.b, "ab", 255, 1.5)
p list, h, 7.divmod(2), (1..4).to_a, 255.to_s(16), pair.to_a
p WrpApi.respond_to?(:wrpmc), WrpApi.respond_to?(:nothing_here)
[1, 2].each do |i|
  print "block ", i, "\n"
  return if i == 1
end
p :never
