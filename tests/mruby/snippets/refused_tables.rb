# A class's method table and a hash grow while memory is refused: a table
# that cannot grow stays as it was (a hash of 16 pairs stays an array hash,
# and goes on past 26 pairs). A NoMemoryError is rescued and the step made
# again, so every run prints the same.
class Table; end
40.times do |k|
  begin
    Table.define_method(:"m#{k}") { k * 2 }
  rescue NoMemoryError
    retry
  end
end
h = {}
40.times do |k|
  begin
    h[k] = k * 3
  rescue NoMemoryError
    retry
  end
end
begin
  t = Table.new
  sum = 0
  40.times { |k| sum += t.__send__(:"m#{k}") }
  text = "#{sum} #{h.size} #{h[0]} #{h[16]} #{h[25]} #{h[39]} #{h.keys.inject(0) { |s, x| s + x }} #{h.values.inject(0) { |s, x| s + x }}\n"
  print text
rescue NoMemoryError
  retry
end
