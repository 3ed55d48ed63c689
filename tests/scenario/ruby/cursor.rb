# Run by MAIN's switch "script(1005)" in the focus scenarios: the part number
# the focus of the group rests on goes into D300, its cursor order into D302
# (0: no focus).
WrpApi.wrpmc(9, 300, 1, WrpApi.rdcursor(2, 0, 0, 0, 0, 0, 9, 304), 0)
WrpApi.wrpmc(9, 302, 1, WrpApi.rdcursor(3, 0, 0, 0, 0, 0, 9, 306), 0)
