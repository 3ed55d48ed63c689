# A break out of a loop that ends the body of a begin runs its ensure clause
# once: in the body itself, in an else clause after a rescue, in a method.
count = 0
begin
  while true
    break
  end
ensure
  count += 1
end
runs = 0
begin
  runs += 1
rescue
  runs = -1
else
  i = 0
  until i >= 5
    i += 1
    break if i == 2
  end
ensure
  runs += 10
end
def last_loop(log)
  begin
    [1, 2].each { |x| log << x }
    loop { log << :loop; break }
  ensure
    log << :ensure
  end
  log
end
p [count, runs, last_loop([])]
