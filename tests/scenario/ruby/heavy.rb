# Never ends, and each step of its loop is heavy: a search through a
# megabyte, so the fetch hook reads the clock only now and then.
s = "x" * 1_000_000
loop { s.index("y") }
