# Never ends: a switch that runs it holds the screen loop.
runs = 0
while true
  runs += 1
end
