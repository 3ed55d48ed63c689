# Blocks break out values they have just made while memory is refused: to the
# C method that called the block (Class.new, Struct.new), out of the Ruby
# iterators of mruby's own library (each, map, times), and through the ensure
# clauses of the methods between the block and the call it ends. Each step
# keeps the value it broke out; a NoMemoryError is rescued and the step made
# again. It prints the steps whose value is not the one made: the value is
# held only by the block's frame until its break object holds it, so a
# collection in between would free it and the step keep another object. Every
# run prints the same.
$got = Array.new(84)
$log = []

def to_each(k)
  [1, 2, 3].each { |i| break "each#{k}:#{i}" * 2 if i == 2 }
end

def to_map(k)
  [4, 5].map { |i| break ["map#{k}", i.to_s * 3] }
end

def to_times(k)
  3.times { |i| break({ k => "times#{k}" + i.to_s }) if i == 1 }
end

def to_class(k)
  Class.new { break "class#{k}" * 2 }
end

def to_struct(k)
  Struct.new(:a) { break ["struct#{k}", "#{k}" * 3] }
end

def inner
  yield
ensure
  $log << "inner"
end

def middle(&blk)
  inner(&blk)
ensure
  $log << "middle"
end

def outer(&blk)
  middle(&blk)
ensure
  $log << "outer"
end

# The block's locals put the value past the registers of the method that
# yields to it, where the frames left keep nothing.
def through(k)
  outer do
    q1, q2, q3, q4, q5, q6 = k, 1, 2, 3, 4, 5
    break "through#{q1 + q2 + q3 + q4 + q5 + q6 - 15}" + "!" * (k % 5)
  end
end

def loop_through(k)
  r = nil
  [k].each do |j|
    r = middle { break ["loop#{j}", "#{j}" * 4] }
  end
  r
end

def step(i, name, k)
  $got[i * 12 + k] = __send__(name, k)
  $log.clear
rescue NoMemoryError
  retry
end

# What step i of k broke out.
def wanted(i, k)
  case i
  when 0 then "each#{k}:2" * 2
  when 1 then ["map#{k}", "444"]
  when 2 then { k => "times#{k}1" }
  when 3 then "through#{k}" + "!" * (k % 5)
  when 4 then ["loop#{k}", "#{k}" * 4]
  when 5 then "class#{k}" * 2
  else ["struct#{k}", "#{k}" * 3]
  end
end

names = [:to_each, :to_map, :to_times, :through, :loop_through, :to_class, :to_struct]
k = 0
while k < 12
  names.each_with_index { |name, i| step(i, name, k) }
  k += 1
end
begin
  wrong = []
  $got.each_with_index { |v, j| wrong << [j, v] if v != wanted(j / 12, j % 12) }
  text = "#{$got.size} #{wrong.inspect}\n"
  print text
rescue NoMemoryError
  retry
end
