# Run when the operator answers the message box of script 1001: the answer
# (the system variable 990000008: 0 YES, 1 NO) goes to the PMC word D126.
answer = WrpApi.getmacval(990000008)
WrpApi.wrpmc(9, 126, 1, answer.to_i)
