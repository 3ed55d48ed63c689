# A hash keyed by arrays grows into a table and its table grows while memory
# is refused: each key's hash code is a method call, which a refusal can end
# part way through the table's new index. After every rescued NoMemoryError
# the script reads every pair set so far and sets the pair again: no pair is
# lost and none goes in twice. Every run prints the same.
$lost = []

def check(h, n)
  n.times { |j| $lost << j unless h[[j, j + 1]] == j * 3 || $lost.include?(j) }
rescue NoMemoryError
  retry
end

h = {}
k = 0
while k < 60
  begin
    h[[k, k + 1]] = k * 3
    k += 1
  rescue NoMemoryError
    check(h, k)
    retry
  end
end
check(h, 60)
begin
  text = "#{h.size} #{h.values.inject(0) { |s, v| s + v }} #{$lost.inspect}\n"
  print text
rescue NoMemoryError
  retry
end
