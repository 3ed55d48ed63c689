# Locals counted and changed around rescue, ensure, retry and break: a retry
# counter, a count in an ensure clause, `x = x + 1` in a method with a
# rescue, a break out of a loop inside an ensure clause, and handlers nested
# deeper than eight.
tries = 0
begin
  tries += 1
  raise "again" if tries < 3
rescue
  retry
end
count = 0
[1, 2, 3].each do |i|
  begin
    raise "odd" if i % 2 == 1
  rescue
    count += 10
  ensure
    count += 1
  end
end
def bump(x)
  x = x + 1
  raise "big" if x > 5
  x
rescue
  x = x + 100
end
loops = 0
begin
  loops += 1
ensure
  while true
    loops += 1
    break if loops > 4
  end
end
depth = 0
begin; depth += 1
  begin; depth += 1
    begin; depth += 1
      begin; depth += 1
        begin; depth += 1
          begin; depth += 1
            begin; depth += 1
              begin; depth += 1
                begin; depth += 1
                  begin; depth += 1
                    raise "deep"
                  ensure depth += 100 end
                rescue; depth += 1000 end
              ensure depth += 1 end
            ensure depth += 1 end
          rescue; depth += 1 end
        ensure depth += 1 end
      ensure depth += 1 end
    ensure depth += 1 end
  ensure depth += 1 end
ensure depth += 1 end
p [tries, count, bump(1), bump(5), loops, depth]
