# Run by MAIN's switch "script(1005)" in the property scenarios: MAIN's
# alternate button (object "AltButton") gets a new text, text colour and
# face colour for its off state; the answers go into D192, D194 and D196.
texts = WrpApi.QvSetProperty(12801, "AltButton", 2, "HELD", 0)
colour = WrpApi.QvSetProperty(12801, "AltButton", 12, "FFFF00", 0)
face = WrpApi.QvSetProperty(12801, "AltButton", 15, "0000FF", 0)
WrpApi.wrpmc(9, 192, 1, texts, 0)
WrpApi.wrpmc(9, 194, 1, colour, 0)
WrpApi.wrpmc(9, 196, 1, face, 0)
