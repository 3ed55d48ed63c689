# A return and a break from a loop, each through an ensure clause: damaged
# copies of this image raise the break object an ensure handler took in
# another frame.
def leave
  return 5
ensure
  $left = 1
end
def stop
  while true
    begin
      break
    ensure
      $left += 1
    end
  end
  6
end
v = leave
w = stop
z = nil
p [v, w, z, $left]
