# A return from a block leaves its method through the method's ensure
# clauses, also from blocks nested in blocks and when an ensure clause
# itself is left by a return.
def leave
  [1].each { return 5 }
ensure
  puts "ensure of leave"
end
def nested
  begin
    [1].each { [2].each { return 6 } }
  ensure
    puts "inner ensure"
  end
ensure
  puts "outer ensure"
end
def overrides
  [1].each { return 7 }
ensure
  return 8
end
p [leave, nested, overrides]
