# A hash keyed by arrays is rehashed while memory is refused, after one of
# its keys changed: each key's hash code and each comparison of keys is a
# method call, which a refusal can end part way through. After every rescued
# NoMemoryError the script reads every pair whose key did not change and
# rehashes again. Every run prints the same.
$lost = []

def check(h, keys)
  keys.each do |key|
    j = key[0]
    $lost << j unless h[key] == j * 3 || $lost.include?(j)
  end
rescue NoMemoryError
  retry
end

# A hash of n pairs (an array hash up to 16) whose second key then becomes
# equal to its first: the rehash gives the first the second's value. The
# other keys stay as they were, and read back after a rehash rescued.
def rehashed(n)
  keys = []
  h = {}
  begin
    n.times do |k|
      key = [k]
      keys << key
      h[key] = k * 3
    end
  rescue NoMemoryError
    keys = []
    h = {}
    retry
  end
  keys[1][0] = 0
  begin
    h.rehash
  rescue NoMemoryError
    check(h, keys[2..-1])
    retry
  end
  check(h, keys[2..-1])
  h
end

begin
  small = rehashed(10)
  large = rehashed(30)
  text = "#{small.size} #{small[[0]]} #{large.size} #{large[[0]]} " \
         "#{large.values.inject(0) { |s, v| s + v }} #{$lost.inspect}\n"
  print text
rescue NoMemoryError
  retry
end
