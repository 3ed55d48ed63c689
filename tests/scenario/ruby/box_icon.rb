# SETUP's switch "script(1001)" for the message box with an icon: the box of
# box type 1 (the popup group M02) asks with icon 1, the member
# "MBICO000.PRT"; script 1006 takes the answer.
WrpApi.MsgBoxShow("Keep the values?", 1, "SETUP", 1, 1006)
