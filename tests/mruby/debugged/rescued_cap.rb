# A pending exception for the watches, and methods they call: procedures and
# blocks that capture locals, and a raise through a block's frame.
def procs_sum(x)
  [1, 2].map { |i| Proc.new { x + i } }.inject(0) { |s, pr| s + pr.call }
end

def raise_through(y)
  [1].each { |i| pr = Proc.new { y + i }; raise(pr.call.to_s) }
end

# 120 frames deep, an ArgumentError that the rescue clause at the top takes.
def descend(n)
  raise(ArgumentError, "120") if n.zero?

  descend(n - 1)
end

begin
  descend(120)
rescue ArgumentError => e
  puts "done #{e.message}"
end
