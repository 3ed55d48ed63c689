# The demo's mruby script, run by the switch "script(1001)" of SETUP: it reads
# the absolute position of axis 1 and the macro variable #500 and writes both
# to the PMC (D120 long; D124 word: the variable in thousandths). Then it
# turns SETUP's label "Status" (Objectid.lst) red with the text "SENT" and
# asks in a message box whether to keep the values; script 1006 takes the
# answer.
position = WrpApi.absolute2(1)
macro = WrpApi.getmacval(500)
WrpApi.wrpmc(9, 120, 2, position)
WrpApi.wrpmc(9, 124, 1, (macro * 1000).round)
WrpApi.QvSetProperty(12802, "Status", 1, "SENT", 0)
WrpApi.QvSetProperty(12802, "Status", 11, "FF0000", 0)
WrpApi.MsgBoxShow("Keep the values?", 1, "SETUP", 0, 1006)
