# One call that runs for minutes: a search through 8 MB of "a" for a million
# "a" and a "b", which compares nearly the whole pattern at every other
# place. No instruction is fetched and no platform call made until it ends.
s = "a" * 8_000_000
s.index("a" * 1_000_000 + "b")
