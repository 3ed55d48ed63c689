def climb(n)
  n == 120 ? raise(ArgumentError, n.to_s) : climb(n + 1)
end
begin
  climb(0)
rescue ArgumentError => e
  puts "done #{e.message}"
end
