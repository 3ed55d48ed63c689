# Methods return while memory is refused: the locals their blocks captured
# are copied off the VM stack on the way out (a procedure that outlives the
# method reads them; one that does not is collected), and a value broken out
# of a block through an ensure clause outlives the frames it leaves. A
# NoMemoryError is rescued and the step made again, so every run prints the
# same.
# The captured local lies past the frame of the small method that calls
# this one.
def captured(a, b)
  p1 = p2 = p3 = p4 = p5 = p6 = 0
  sum = a + b + p1 + p2 + p3 + p4 + p5 + p6
  pr = Proc.new { sum }
  pr
end

def call_captured(i)
  captured(i, 1).call
end

def dropped(a, b, c)
  pr = Proc.new { a + b + c }
  nil
end

def summed(list)
  t = 0
  list.each { |x| t += x }
  t
end

def kept(n)
  z = n
  pr = Proc.new { z }
  yield
  :not_here
end

results = []
i = 0
while i < 8
  begin
    broken = kept(i) do
      begin
        break "b" * (40 + i)
      ensure
        i.to_s
      end
    end
    results << [call_captured(i), dropped(i, 2, 3), summed([i, 2, 3]), broken.size]
    i += 1
  rescue NoMemoryError
  end
end
begin
  text = "#{results.inspect}\n"
  print text
rescue NoMemoryError
  retry
end
