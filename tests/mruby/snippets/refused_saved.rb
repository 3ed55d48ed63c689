# Methods save procedures, lambdas, blocks, nested blocks and methods that
# capture their locals while memory is refused. After every rescued
# NoMemoryError the script calls every one saved so far, checks that each reads
# the locals it captured, raises the error again and makes the step again: a
# method whose frame ended without the copy of its captured locals would leave
# a saved procedure reading nothing (mruby read a null stack there). Every run
# prints the same.
class Saved; end
$saved = []
$methods = []
$wrong = []
$checks = 0

def make_proc(k)
  a = k
  b = a + 1
  c = b + 1
  d = c + 1
  e = d + 1
  f = e + 1
  $saved << [0, k, Proc.new { a + b + c + d + e + f }]
  nil
end

def make_lambda(k)
  x = k * 2
  y = x + 1
  $saved << [1, k, lambda { |z| x + y + z }]
  nil
end

def keep_block(k, &blk)
  $saved << [2, k, blk]
  nil
end

def make_block(k)
  m = k * 7
  keep_block(k) { m + k }
  nil
end

def make_nested(k)
  r = k + 3
  [k].each do |i|
    q = i * 5
    $saved << [3, k, Proc.new { r + q + i }]
  end
  nil
end

def define_adder(k)
  x = k * 3
  name = :"add#{k}"
  Saved.define_method(name) { |y| x + y }
  $methods << [k, name]
  nil
end

def wanted(kind, k)
  case kind
  when 0 then 6 * k + 15
  when 1 then 4 * k + 2
  when 2 then 8 * k
  when 3 then 7 * k + 3
  else 3 * k + 1
  end
end

# Calls everything saved; a NoMemoryError inside is rescued and the check
# made again.
def check_all
  $saved.each do |kind, k, pr|
    got = pr.call(1)
    $wrong << [kind, k, got] if got != wanted(kind, k)
  end
  obj = Saved.new
  $methods.each do |k, name|
    got = obj.__send__(name, 1)
    $wrong << [4, k, got] if got != wanted(4, k)
  end
  $checks += 1
rescue NoMemoryError
  retry
rescue StandardError => ex
  $wrong << ex.class
end

def step(name, k)
  begin
    __send__(name, k)
  rescue NoMemoryError => ex
    check_all
    raise ex
  end
rescue NoMemoryError
  retry
end

k = 0
while k < 3
  [:make_proc, :make_lambda, :make_block, :make_nested, :define_adder].each do |name|
    step(name, k)
  end
  k += 1
end
check_all
begin
  seen = {}
  $saved.each { |kind, j, pr| seen[kind * 10 + j] = pr.call(1) }
  $methods.each { |j, name| seen[40 + j] = Saved.new.__send__(name, 1) }
  text = "#{seen.keys.sort.inspect} #{seen.values.inject(0) { |s, v| s + v }} #{$wrong.inspect}\n"
  print text
rescue NoMemoryError
  retry
end
