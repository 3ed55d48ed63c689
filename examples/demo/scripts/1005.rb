# Run by MAIN's switch "script(1005)": writes the PMC word D106 and sets
# the bit R116.0.
WrpApi.wrpmc(9, 106, 1, 4660, 0)
WrpApi.wrpmcb(5, 116, 0, 1, 0, 0)
