# Cases of WrpCncTlLifeApi, picked by name.
L = WrpCncTlLifeApi
def try
  yield
rescue => e
  e.class
end
C = {
  "usegrpid" => -> { L.cnc_rdusegrpid },
  "limits" => -> { [L.cnc_rdmaxgrp, L.cnc_rdmaxtool] },
  "maxgrp" => -> { L.cnc_rdmaxgrp },
  "usetlno" => -> { L.cnc_rdusetlno(1, 3) },
  "usetlno_bad" => -> { L.cnc_rdusetlno(2, 4) },
  "usetlno_back" => -> { L.cnc_rdusetlno(3, 1) },
  "usetlno_huge" => -> { L.cnc_rdusetlno(1, 9000) },
  "usetlno_far" => -> { L.cnc_rdusetlno(1, -2147483648) },
  "usetlno_many" => -> { r = L.cnc_rdusetlno(1, 8000); [r[0], r[1][2].size] },
  "toolrng" => -> { L.cnc_rdtoolrng(1, 2) },
  "toolrng_many" => -> { r = L.cnc_rdtoolrng(1, 2000); [r[0], r[1][2].size] },
  "wrcountr" => -> { [L.cnc_wrcountr(1, 3, [5, 6]), L.cnc_rdtoolrng(1, 3)] },
  "wrcountr_back" => -> { L.cnc_wrcountr(3, 1, []) },
  "wrcountr_type" => -> { try { L.cnc_wrcountr(1, 1, ["a"]) } },
  "rd1" => -> { L.cnc_rd1tlifedat2(1, 1) },
  "rd1_bad" => -> { L.cnc_rd1tlifedat2(1, 3) },
  "rd2" => -> { L.cnc_rd2tlifedata(1, 1) },
  "rd2_wide" => -> { L.cnc_rd2tlifedata(65537, 65538) },
  "rd1_wide" => -> { L.cnc_rd1tlifedat2(1, -65535) },
  "toolrng_wide" => -> { L.cnc_rdtoolrng(65537, 65538) },
  "wr1" => -> { [L.cnc_wr1tlifedat2(1, 2, 99, 10, 11, 12), L.cnc_rd1tlifedat2(1, 2)] },
  "wr2" => -> { [L.cnc_wr2tlifedata(2, 1, 77, 1, 2, 3), L.cnc_rd2tlifedata(2, 1)] },
  "wr1_bad" => -> { L.cnc_wr1tlifedat2(9, 1, 0, 0, 0, 0) },
  "grpinfo" => -> { [L.cnc_wrgrpinfo(2, 3, [[300, 4, 1], [50]]), L.cnc_rdtoolrng(2, 3)] },
  "grpinfo_bad" => -> { L.cnc_wrgrpinfo(1, 1, [[1, 2, 5]]) },
  "grpinfo_empty" => -> { L.cnc_wrgrpinfo2(5, 4, [1]) },
  "grpinfo_huge" => -> { L.cnc_wrgrpinfo(1, 3000, []) },
  "grpinfo_entry" => -> { try { L.cnc_wrgrpinfo(1, 1, [5]) } },
  "grpinfo2" => -> { [L.cnc_wrgrpinfo2(1, 2, [11, 22, 33]), L.cnc_rdtoolrng(1, 2)] },
  "grpinfo3" => -> { [L.cnc_wrgrpinfo3(1, 2, [1, 1]), L.cnc_wrgrpinfo3(1, 1, [2])] },
  "del" => -> { [L.cnc_deltlifegrp(1), L.cnc_rdtoolrng(1, 1), L.cnc_deltlifegrp(4)] },
  "wr1_wide" => -> { [L.cnc_wr1tlifedat2(65537, 2, 99, 10, 11, 12), L.cnc_rd1tlifedat2(1, 2)] },
  "wr2_wide" => -> { [L.cnc_wr2tlifedata(2, 65537, 77, 1, 2, 3), L.cnc_rd2tlifedata(2, 1)] },
  "grpinfo2_wide" => -> { [L.cnc_wrgrpinfo2(65537, 65538, [11, 22]), L.cnc_rdtoolrng(1, 2)] },
  "wrcountr_wide" => -> { [L.cnc_wrcountr(65537, 65539, [5, 6, 7]), L.cnc_rdtoolrng(1, 3)] },
  "del_wide" => -> { [L.cnc_deltlifegrp(65537), L.cnc_rdtoolrng(1, 1)] },
  "arity" => -> { try { L.cnc_rdusetlno(1) } },
}
p C[QvTest.pick].call
