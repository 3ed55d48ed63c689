# Cases of WrpCncTlMngApi, picked by name.
T = WrpCncTlMngApi
def try
  yield
rescue => e
  e.class
end
C = {
  "regtool" => -> { e = (1..58).to_a; e[11] = 7; T.cnc_regtool_f2(2, 2, [e, [9]]) },
  "regtool_past" => -> { T.cnc_regtool_f2(63, 3, [[1], [2], [3]]) },
  "regtool_bad" => -> { T.cnc_regtool_f2(65, 1, [[1]]) },
  "regtool_zero" => -> { T.cnc_regtool_f2(1, 0, []) },
  "regtool_neg" => -> { T.cnc_regtool_f2(1, -1, [[1]]) },
  "regtool_huge" => -> { T.cnc_regtool_f2(1, 32767, []) },
  "regtool_flat" => -> { try { T.cnc_regtool_f2(1, 1, [5]) } },
  "regtool_elem" => -> { try { T.cnc_regtool_f2(1, 1, [["x"]]) } },
  "wrtool" => -> { T.cnc_wrtool_f2(4, (1..18).to_a) },
  "wrtool_bad" => -> { T.cnc_wrtool_f2(0, [1]) },
  "magazine" => -> { [T.cnc_regmagazine(2, [[2, 1, 9], [2, 3, 10]]), T.cnc_rdmagazine(3, [[1, 1], [2, 1], [2, 3]]), T.cnc_delmagazine(1, [[2, 1]]), T.cnc_rdmagazine(2, [[2, 1], [2, 3]])] },
  "rdmagazine_pots" => -> { T.cnc_rdmagazine(2, [[1, 5], [1, 6]]) },
  "rdmagazine_bad" => -> { T.cnc_rdmagazine(2, [[1, 1], [3, 1]]) },
  "rdmagazine_wide" => -> { T.cnc_rdmagazine(65537, [[1, 1], [1, 2]]) },
  "rdmagazine_pot_wide" => -> { T.cnc_rdmagazine(1, [[1, 65537]]) },
  "regmagazine_wide" => -> { T.cnc_regmagazine(1, [[65537, 1, 5]]) },
  "delmagazine_wide" => -> { T.cnc_delmagazine(1, [[1, -65535]]) },
  "regmagazine_short" => -> { T.cnc_regmagazine(2, [[1, 9, 4]]) },
  "delmagazine_flat" => -> { try { T.cnc_delmagazine(1, [1, 2]) } },
  "wrmagazine" => -> { [T.cnc_wrmagazine(1, 3, 8), T.cnc_rdmagazine(1, [[1, 3]])] },
  "wrmagazine_bad" => -> { T.cnc_wrmagazine(1, 25, 1) },
  "geom" => -> { [T.cnc_wrtoolgeom_tlm(5, 2, [[1, 2, 3, 4, 5], [255, 256, -1, 128, 0]]), T.cnc_rdtoolgeom_tlm(3, 4)] },
  "geom_past" => -> { T.cnc_rdtoolgeom_tlm(63, 5) },
  "geom_none" => -> { T.cnc_rdtoolgeom_tlm(1, 0) },
  "geom_one" => -> { T.cnc_rdtoolgeom_tlm(3, 1) },
  "size" => -> { T.cnc_rdtlgeomsize_ext(0, 2, 1) },
  "size_write" => -> { [T.cnc_wrtlgeomsize_ext(0, 3, 0, 1, [[1, 2, 3, 4, 200, -1, 5, "XY"]]), T.cnc_rdtlgeomsize_ext(0, 3, 1)] },
  "size_values" => -> { [T.cnc_wrtlgeomsize_ext(0, 2, 1, 1, [[5, 6, 7, 8, 0, 0, 0, "ZZZZZZZZZZZZ"]]), T.cnc_rdtlgeomsize_ext(0, 2, 1)] },
  "size_type" => -> { try { T.cnc_wrtlgeomsize_ext(0, 3, 0, 1, [[1, 2, 3, 4, 5, 6, 7, 8]]) } },
  "size_missing" => -> { try { T.cnc_wrtlgeomsize_ext(0, 3, 0, 1, [[1]]) } },
  "size_large" => -> { r = T.cnc_rdtlgeomsize_ext(0, 1, 32767); [r[0], r[1], r[2].size] },
  "rdmagazine_large" => -> { r = T.cnc_rdmagazine(32767, []); [r[0], r[1], r[2].size] },
  "size_kind" => -> { T.cnc_rdtlgeomsize_ext(1, 1, 1) },
  "potsrh" => -> { [T.cnc_btlfpotsrh(1, 1, 1, 0), T.cnc_btlfpotsrh(1, 1, 2, 0), T.cnc_btlfpotsrh(1, 3, 1, 0)] },
  "potsrh_none" => -> { T.cnc_btlfpotsrh(1, 24, 2, 4464) },
  "potsrh_wide" => -> { T.cnc_btlfpotsrh(1, 24, 2, 70000) },
  "wrmagazine_wide" => -> { [T.cnc_wrmagazine(65537, 3, 8), T.cnc_rdmagazine(1, [[1, 3]])] },
  "regtool_wide" => -> { [T.cnc_regtool_f2(65538, 1, [[1]]), T.cnc_regtool_f2(2, 65537, [[1]])] },
  "wrtool_wide" => -> { T.cnc_wrtool_f2(65540, [1]) },
  "geom_wide" => -> { [T.cnc_wrtoolgeom_tlm(65541, 1, [[1, 2, 3, 4, 5]]), T.cnc_rdtoolgeom_tlm(65539, 1)] },
  "size_wide" => -> { [T.cnc_wrtlgeomsize_ext(0, 65539, 0, 1, [[1, 2, 3, 4, 5, 6, 7, "X"]]), T.cnc_rdtlgeomsize_ext(0, 65538, 1)] },
  "stubs" => -> { [T.cnc_rdmag_property(1, []), T.cnc_wrmag_property(1, [1]), T.cnc_delmag_property(1, []), T.cnc_tool_move(1, 2, 3, 4), T.cnc_rdpot_property(1, 2, 3), T.cnc_wrpot_property(1, 2, 3, []), T.cnc_delpot_property(1, 2, 3)] },
  "stub_type" => -> { try { T.cnc_tool_move(1, 2, "a", 4) } },
  "arity" => -> { try { T.cnc_wrtool_f2(1) } },
}
p C[QvTest.pick].call
