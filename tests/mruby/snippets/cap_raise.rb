# Fills the interpreter up to its cap, lets a little go and takes one block
# again (mruby keeps no backtrace while its last allocation failed), then
# raises from deep inside methods: the error path makes the backtrace and the
# text with the collector running at nearly every allocation.
def climb(n)
  n == 0 ? raise("near the cap") : climb(n - 1)
end
hoard = []
begin
  loop { hoard << ("x" * 4096) }
rescue NoMemoryError
end
2.times { hoard.pop }
hoard << ("x" * 4096)
climb(40)
