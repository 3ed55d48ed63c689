# Run by MAIN's switch "script(1001)": writes the PMC word D106 and sets
# the bit R112.0.
WrpApi.wrpmc(9, 106, 1, 4660, 0)
WrpApi.wrpmcb(5, 112, 0, 1, 0, 0)
