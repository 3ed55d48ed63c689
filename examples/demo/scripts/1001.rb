# The demo's mruby script, run by the switch "script(1001)" of SETUP: it reads
# the absolute position of axis 1 and the macro variable #500 and writes both
# to the PMC (D120 long; D124 word: the variable in thousandths).
position = WrpApi.absolute2(1)
macro = WrpApi.getmacval(500)
WrpApi.wrpmc(9, 120, 2, position)
WrpApi.wrpmc(9, 124, 1, (macro * 1000).round)
