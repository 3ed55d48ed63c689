# The script of an answered message box: it reads the answer and asks for a
# box of its own, keeping both in globals that the test reads.
$answer = WrpApi.getmacval(990000008)
$again = WrpApi.MsgBoxShow("Again?", 0)
