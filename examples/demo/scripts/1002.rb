# Timer handler of the demo, every 800 ms: counts its runs in the PMC word
# D110. The count lives in a global of the interpreter, which keeps it from
# run to run.
$timer_runs = ($timer_runs || 0) + 1
WrpApi.wrpmc(9, 110, 1, $timer_runs, 0)
