# Prints 12 MiB in lines of 64 KiB, then a last line of its own.
line = "p" * 65535 + "\n"
192.times { print line }
print "printed to the end\n"
