# Cases of WrpCncAxisApi, picked by name.
A = WrpCncAxisApi
def sets(r)
  r[0] != 0 ? r : [r[0], r[1][0, 7], r[1][7].map(&:size), r[1][7].map { |s| s[0, 3] }]
end
C = {
  "dynamic_one" => -> { A.cnc_rddynamic(2) },
  "dynamic_all" => -> { sets(A.cnc_rddynamic(-1)) },
  "dynamic_65535" => -> { sets(A.cnc_rddynamic(65535)) },
  "relpos_wide" => -> { [A.cnc_wrrelpos([65538, [777]]), A.cnc_rddynamic(2)[1][7][2]] },
  "dynamic_bad" => -> { A.cnc_rddynamic(4) },
  "relpos_one" => -> { [A.cnc_wrrelpos([2, [777]]), A.cnc_rddynamic(2)[1][7][2]] },
  "relpos_all" => -> { [A.cnc_wrrelpos([-1, (1..40).to_a]), sets(A.cnc_rddynamic(-1))[3][2]] },
  "relpos_bad" => -> { A.cnc_wrrelpos([5, [1]]) },
  "relpos_flat" => -> { begin; A.cnc_wrrelpos([1, 5]); rescue TypeError => e; e.class; end },
  "relpos_axis" => -> { begin; A.cnc_wrrelpos(["a", [1]]); rescue TypeError => e; e.class; end },
  "names" => -> { A.cnc_exaxisname2(0, 1, 3) },
  "names_more" => -> { A.cnc_exaxisname2(0, 2, 8) },
  "names_zero" => -> { A.cnc_exaxisname2(0, 1, 0) },
  "names_spindle" => -> { A.cnc_exaxisname2(1, 1, 1) },
  "names_kind" => -> { A.cnc_exaxisname2(5, 1, 2) },
  "axisdata" => -> { A.cnc_rdaxisdata(1, [0, 2], 2, 3) },
  "axisdata_more" => -> { r = A.cnc_rdaxisdata(1, [1], 1, 8); [r[0], r[1], r[2].size] },
  "axisdata_types" => -> { r = A.cnc_rdaxisdata(1, [0, 1, 2, 3, 0, 0], 6, 1); [r[0], r[1], r[2].map { |e| e[1] }] },
  "axisdata_bad" => -> { A.cnc_rdaxisdata(1, [9], 1, 2) },
  "axisdata_neg" => -> { A.cnc_rdaxisdata(1, [0], -1, -1) },
  "axisdata_wide" => -> { [A.cnc_rdaxisdata(1, [0], 65537, 1), A.cnc_rdaxisdata(1, [0], -32769, 1)] },
  "axisdata_large" => -> { r = A.cnc_rdaxisdata(1, [0, 1, 2, 3], 4, 32767); [r[0], r[1], r[2].size, r[2][0]] },
  "names_large" => -> { r = A.cnc_exaxisname2(0, 1, 32767); [r[0], r[1], r[2].size] },
  "axisdata_type" => -> { begin; A.cnc_rdaxisdata(1, ["x"], 1, 1); rescue TypeError => e; e.class; end },
  "mandt" => -> { A.cnc_rd5axmandt },
  "ovrlap_all" => -> { r = A.cnc_rd5axovrlap(-1); [r[0], r[1][0], r[1][1], r[1][2].size, r[1][2][0, 4]] },
  "ovrlap_axis" => -> { A.cnc_rd5axovrlap(3) },
  "ovrlap_33" => -> { A.cnc_rd5axovrlap(33) },
  "clr" => -> { [A.cnc_clr5axpls(3), A.cnc_rd5axovrlap(3), A.cnc_rd5axovrlap(1)] },
  "clr_all" => -> { [A.cnc_clr5axpls(-1), A.cnc_rd5axovrlap(1)] },
  "clr_bad" => -> { A.cnc_clr5axpls(7) },
}
p C[QvTest.pick].call
