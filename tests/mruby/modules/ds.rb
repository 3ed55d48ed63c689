# Cases of WrpCncDsApi, picked by name.
S = WrpCncDsApi
def try
  yield
rescue => e
  e.class
end
def names(r)
  [r[0], r[1], r[2].size, r[2].map { |e| e[8] }.first(2), r[2].empty? ? nil : r[2].last[8]]
end
C = {
  "list" => -> { S.cnc_rddsfile("/NC", ["", 0, 0, 10]) },
  "list_pattern" => -> { S.cnc_rddsfile("/NC", ["O*", 1, 1, 5]) },
  "list_room" => -> { names(S.cnc_rddsfile("/MANY", ["", 0, 0, 10])) },
  "list_more" => -> { names(S.cnc_rddsfile("/NC", ["", 0, 0, 30])) },
  "list_ten" => -> { names(S.cnc_rddsfile("/NC", ["", 0, 0, 10])) },
  "list_40" => -> { names(S.cnc_rddsfile("/MANY", ["", 0, 0, 40])) },
  "list_long" => -> { names(S.cnc_rddsfile("/NC", ["*" * 299 + "Q", 0, 0, 10])) },
  "list_zero" => -> { S.cnc_rddsfile("/NC", ["", 0, 0, 0]) },
  "list_neg" => -> { S.cnc_rddsfile("/NC", ["", 0, 0, -1]) },
  "list_wide" => -> { [32767, 32768, 65536, 65546, -32769].map { |n| r = S.cnc_rddsfile("/NC", ["", 0, 0, n]); [r[0], r[1][2], r[2].size] } },
  "list_short" => -> { S.cnc_rddsfile("/NC", [""]) },
  "list_missing" => -> { S.cnc_rddsfile("/NONE", ["", 0, 0, 5]) },
  "list_kind" => -> { S.cnc_rddsfile("/NC", ["", 0, 7, 5]) },
  "list_type" => -> { try { S.cnc_rddsfile("/NC", [5, 0, 0, 5]) } },
  "list_elem" => -> { try { S.cnc_rddsfile("/NC", ["", "a"]) } },
  "dir" => -> { [S.cnc_rddsdir(""), S.cnc_dschdir("/NC", "SUB"), S.cnc_rddsdir(""), S.cnc_rddsdir("..")] },
  "chdir_bad" => -> { S.cnc_dschdir("/NC", "O0001") },
  "mkdir" => -> { [S.cnc_dsmkdir("/NC", "NEW"), S.cnc_dsmkdir("/NC", "NEW"), S.cnc_rddsdir("/NC/NEW"), S.cnc_dsrmdir("/NC", "NEW"), S.cnc_dsrmdir("/NC", "NEW")] },
  "rmdir_full" => -> { S.cnc_dsrmdir("/", "NC") },
  "remove" => -> { [S.cnc_dsremove("/NC", "A.TXT"), S.cnc_dsremove("/NC", "A.TXT")] },
  "rename" => -> { [S.cnc_dsrename("/NC", "O0001", "O0009"), S.cnc_rddsfile("/NC", ["O*", 0, 1, 5])[2].map { |e| e[8] }, S.cnc_dsrename("/NC", "O0002", "O0009")] },
  "rename_folder" => -> { [S.cnc_dsrename("/", "NC", "PROG"), S.cnc_rddsdir("/PROG/SUB"), S.cnc_rddsdir("/NC")] },
  "copy" => -> { [S.cnc_dscopyfile("/NC/O0001", "/NC/SUB/O0001"), S.cnc_rddsfile("/NC/SUB", ["", 0, 0, 1])[2][0], S.cnc_dscopyfile("/NC/O0001", "/NC/SUB/O0001")] },
  "devinfo" => -> { S.cnc_rddsdevinfo(0) },
  "devinfo_kind" => -> { S.cnc_rddsdevinfo(1) },
  "hostile" => -> { [S.cnc_dsmkdir("/", "../X"), S.cnc_dsmkdir("/NC", "A\\B"), S.cnc_dsmkdir("/NC", "L" * 40), S.cnc_dsmkdir("/NC/SUB", ("/D" * 130)[1..-1])] },
  "arity" => -> { try { S.cnc_dsrename("a", "b") } },
}
p C[QvTest.pick].call
