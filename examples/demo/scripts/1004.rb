# Start-up script of the demo (the timer setting names it): it registers
# script 2 as a cyclic timer handler of 800 ms (TMScript.lst lets script 2
# be a timer, RBScript.lst makes it the mruby script 1002) and marks D108.
print "demo start-up script\n"
p WrpApi.set_handler(2, 1, 800, 0, 0)
WrpApi.wrpmc(9, 108, 1, 1000, 0)
