# A loop long enough to pass the fetch hook's clock reads.
i = 0
i += 1 while i < 10_000
print i, "\n"
