# Imports the text message of part 1 with no file name in the key-in line:
# the call shows the box "The file name is not specified." and waits for its
# OK; then the script sets R116.0.
WrpApi.chgtxtmsg(1, 1)
WrpApi.wrpmcb(5, 116, 0, 1, 0, 0)
