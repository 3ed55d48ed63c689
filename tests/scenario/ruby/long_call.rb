# One call that runs for minutes: a search through 4 MB of "a" for 4000 "a"
# and a "b", which compares nearly the whole pattern at every place. No
# instruction is fetched and no platform call made until it returns.
s = "a" * 4_000_000
s.index("a" * 4000 + "b")
