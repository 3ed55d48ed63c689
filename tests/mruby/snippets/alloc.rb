# Blocks of the script API allocation: none for 0 bytes, a RuntimeError for
# more than the interpreter may hold, and the script goes on after it.
p QvTest.alloc(0)
p QvTest.alloc(100)
begin
  QvTest.alloc(100_000_000)
rescue RuntimeError => e
  p e.message
end
p QvTest.alloc(10)
