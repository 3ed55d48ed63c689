# Cases of WrpCncDtApi, picked by name.
D = WrpCncDtApi
# An entry list with each values Array cut to its first four elements and
# its size.
def brief(r)
  [r[0], r[1], r[2].map { |e| [e[0], e[1], e[2].size, e[2][0, 4]] }]
end
C = {
  "rdparar_range" => -> { brief(D.cnc_rdparar(1401, -1, 1430, 1000)) },
  "rdparar_bytes" => -> { D.cnc_rdparar(6000, 0, 6001, 12) },
  "rdparar_axis" => -> { D.cnc_rdparar(1420, 2, 1430, 100) },
  "rdparar_one" => -> { D.cnc_rdparar(1410, 0, 1410, 100) },
  "rdparar_zero_ends" => -> { D.cnc_rdparar(1400, 0, 1409, 100) },
  "rdparar_cut" => -> { [D.cnc_rdparar(1401, 0, 1410, 14)[1], D.cnc_rdparar(1401, 0, 1410, 13)[1]] },
  "rdparar_short" => -> { D.cnc_rdparar(1410, 0, 1410, 5) },
  "rdparar_none" => -> { D.cnc_rdparar(1410, 0, 1410, 0) },
  "rdparar_empty" => -> { D.cnc_rdparar(7000, 0, 7010, 100) },
  "wrparas_axes" => -> { [D.cnc_wrparas(138, [[1320, 1023, [7, 8, 9]], [6000, 256, [-3]]]), brief(D.cnc_rdparar(1320, -1, 1320, 200)), D.cnc_rdparar(6000, 0, 6000, 8)] },
  "wrparas_back" => -> { r = D.cnc_rdparar(1401, -1, 6001, 1000); [D.cnc_wrparas(1000, r[2]), D.cnc_rdparar(1401, -1, 6001, 1000) == r] },
  "wrparas_real" => -> { [D.cnc_wrparas(12, [[1430, 1026, [[12, -1]]]]), D.cnc_rdparar(1430, 2, 1430, 12), D.cnc_wrparas(12, [[1430, 1026, [[1, 0], [2, 1]]]]), D.cnc_rdparar(1430, 2, 1430, 12)] },
  "wrparas_single" => -> { [D.cnc_wrparas(8, [[1410, 512, [77, 88]]]), D.cnc_rdparar(1410, 0, 1410, 8)] },
  "wrparas_long" => -> { D.cnc_wrparas(8, [[1320, 1023, [1]]]) },
  "wrparas_type" => -> { D.cnc_wrparas(8, [[1410, 768, [1]]]) },
  "wrparas_range" => -> { D.cnc_wrparas(12, [[1430, 1026, [[1, 12]]]]) },
  "wrparas_string" => -> { begin; D.cnc_wrparas(8, [[1410, 512, ["x"]]]); rescue TypeError => e; e.class; end },
  "wrparas_nil" => -> { begin; D.cnc_wrparas(8, [[nil, 512, [1]]]); rescue TypeError => e; e.class; end },
  "wrparas_flat" => -> { begin; D.cnc_wrparas(8, [[1410, 512, 1]]); rescue TypeError => e; e.class; end },
  "wrparas_pair" => -> { begin; D.cnc_wrparas(12, [[1430, 1026, [5]]]); rescue TypeError => e; e.class; end },
  "wrparas_arity" => -> { begin; D.cnc_wrparas(8); rescue ArgumentError => e; e.class; end },
  "pitchinfo" => -> { D.cnc_rdpitchinfo },
  "macroinfo" => -> { D.cnc_rdmacroinfo },
  "paranum" => -> { D.cnc_rdparanum },
  "setnum" => -> { D.cnc_rdsetnum },
  "tofsinfo2" => -> { D.cnc_rdtofsinfo2 },
  "rdshift_all" => -> { r = D.cnc_rdwkcdshft(-1); [r[0], r[1][0], r[1][1].size, r[1][1][0, 4]] },
  "rdshift_axis" => -> { D.cnc_rdwkcdshft(3) },
  "rdshift_bad" => -> { D.cnc_rdwkcdshft(9) },
  "wrshift_all" => -> { [D.cnc_wrwkcdshft(-1, [5, 6]), D.cnc_rdwkcdshft(-1)[1][1][0, 4]] },
  "wrshift_axis" => -> { [D.cnc_wrwkcdshft(2, [-44, 99]), D.cnc_rdwkcdshft(2)] },
  "wrshift_bad" => -> { D.cnc_wrwkcdshft(9, [1]) },
  "wrshift_wide" => -> { [D.cnc_wrwkcdshft(65538, [-44, 99]), D.cnc_rdwkcdshft(2)] },
  "wrparas_wide" => -> { [D.cnc_wrparas(8, [[67946, 512, [77, 88]]]), D.cnc_wrparas(65544, [[1410, 512, [77, 88]]]), D.cnc_rdparar(1410, 0, 1410, 8)] },
  "wrshift_type" => -> { begin; D.cnc_wrwkcdshft(-1, [1, "x"]); rescue TypeError => e; e.class; end },
}
p C[QvTest.pick].call
