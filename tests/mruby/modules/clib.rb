# Cases of WrpMsCApi and WrpAnsiCApi, picked by name.
M = WrpMsCApi
A = WrpAnsiCApi
C = {
  "chdrive" => -> { [M._chdrive(2), M._getdrive] },
  "chdrive_0" => -> { M._chdrive(0) },
  "chdrive_27" => -> { M._chdrive(27) },
  "chdrive_fail" => -> { M._chdrive(3) },
  "getdrive" => -> { M._getdrive },
  "chdir" => -> { [M.chdir("A:\\SUB"), M.getcwd] },
  "chdir_fail" => -> { M.chdir("A:\\NONE") },
  "getcwd" => -> { M.getcwd },
  "getcwd_fail" => -> { M.getcwd },
  "hypot" => -> { M.hypot(3.0, 4.0) },
  "cabs_inf" => -> { M.cabs(1.7e308, 1.7e308) },
  "mktime" => -> { A.mktime([52, 3, 1, 16, 8, 73, 0, 0, 0, 99, 100]) },
  "mktime_fail" => -> { A.mktime([0, 0, 0, 1, 0, 70]) },
  "mktime_far" => -> { A.mktime([0, -2147483648, 12, 1, 0, 126, 0, 0, 0]) },
  "mktime_type" => -> { begin; A.mktime(["x"]); rescue TypeError => e; e.class; end },
  "time" => -> { A.time },
  "time_twice" => -> { t = A.time[1]; [A.time[1] - t] },
  "asctime" => -> { A.asctime([52, 3, 1, 16, 8, 73, 0, 258, 0]) },
  "asctime_bad" => -> { A.asctime([0, 0, 0, 1, 12, 73, 0]) },
  "ctime" => -> { A.ctime(116989432) },
  "gmtime" => -> { A.gmtime(116989432) },
  "gmtime_fail" => -> { A.gmtime(116989432) },
  "localtime" => -> { A.localtime(-1) },
  "difftime" => -> { A.difftime(100, 40) },
  "difftime_same" => -> { A.difftime(7, 7) },
  "difftime_back" => -> { A.difftime(5, 10) },
  "rand" => -> { A.srand(1); [A.rand, A.rand] },
  "srand" => -> { A.srand(42) },
}
p C[QvTest.pick].call
