# Holds ever more memory until the interpreter refuses it.
hoard = []
loop { hoard << ("x" * 65_536) }
