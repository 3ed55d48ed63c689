# What a Ruby switch of the press benchmark runs: one PMC bit inverted.
WrpApi.wrpmcb(5, 112, 0, 2, 0, 0)
