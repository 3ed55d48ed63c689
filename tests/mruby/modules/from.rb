# Cases of WrpFromApi and WrpSeriApi, picked by name. The F-ROM holds
# LOG.TXT ("one\ntwo\n") and EMPTY.DAT.
F = WrpFromApi
S = WrpSeriApi
C = {
  "open" => -> { F.aux_from_open("LOG.TXT", "r") },
  "open_fail" => -> { F.aux_from_open("NONE", "r") },
  "close" => -> { F.aux_from_open("LOG.TXT", "r"); F.aux_from_close },
  "close_fail" => -> { F.aux_from_close },
  "select" => -> { F.aux_from_select("USER") },
  "select_fail" => -> { F.aux_from_select("OTHER") },
  "moveptr" => -> { F.aux_from_open("LOG.TXT", "r"); [F.aux_from_moveptr(4, 0), F.aux_from_read(3)] },
  "moveptr_fail" => -> { F.aux_from_moveptr(0, 0) },
  "read" => -> { F.aux_from_open("LOG.TXT", "r"); F.aux_from_read(3) },
  "read_short" => -> { F.aux_from_open("LOG.TXT", "r"); F.aux_from_read(20) },
  "read_none" => -> { F.aux_from_read(-1) },
  "read_zero" => -> { F.aux_from_open("LOG.TXT", "r"); F.aux_from_read(0) },
  "getdir" => -> { F.aux_from_getdir },
  "getdir_empty" => -> { F.aux_from_getdir },
  "getdir_fail" => -> { F.aux_from_getdir },
  "getinfo" => -> { F.aux_from_getinfo("LOG.TXT") },
  "getinfo_fail" => -> { F.aux_from_getinfo("NONE") },
  "getc" => -> { F.aux_from_open("LOG.TXT", "r"); [F.aux_from_getc, F.aux_from_getc] },
  "getc_fail" => -> { F.aux_from_getc },
  "gets" => -> { F.aux_from_open("LOG.TXT", "r"); [F.aux_from_gets(20), F.aux_from_gets(20), F.aux_from_gets(20)] },
  "gets_none" => -> { F.aux_from_gets(-1) },
  "rs_open" => -> { S.rs_open(1, [5, 3, 0], "rw") },
  "rs_open_fail" => -> { S.rs_open(2, [5], "rw") },
  "rs_close" => -> { S.rs_open(1, [], ""); S.rs_close(1) },
  "rs_close_fail" => -> { S.rs_close(1) },
  "rs_putc" => -> { S.rs_open(1, [], ""); [S.rs_putc(65, 1), S.rs_getc(1)] },
  "rs_putc_fail" => -> { S.rs_putc(65, 1) },
  "rs_getc_fail" => -> { S.rs_open(1, [], ""); S.rs_getc(1) },
  "rs_write" => -> { S.rs_open(1, [], ""); [S.rs_write("hello", 3, 1), S.rs_read(10, 1)] },
  "rs_write_fail" => -> { S.rs_write("hello", 3, 1) },
  "rs_read_fed" => -> { S.rs_open(1, [], ""); S.rs_read(10, 1) },
  "rs_read_none" => -> { S.rs_open(1, [], ""); S.rs_read(0, 1) },
  "rs_read_fail" => -> { S.rs_read(4, 1) },
  "rs_buffer" => -> { S.rs_open(1, [], ""); S.rs_write("abc", 3, 1); [S.rs_buffer(1, 0), S.rs_buffer(1, 2), S.rs_buffer(1, 0)] },
  "rs_buffer_fail" => -> { S.rs_buffer(1, 0) },
  "rs_status" => -> { [S.rs_status(1), S.rs_open(1, [], ""), S.rs_putc(1, 1), S.rs_status(1)] },
  "rs_wait" => -> { S.rs_open(1, [], ""); S.rs_putc(65, 1); [S.rs_wait(1, 1, 1, 100), S.rs_wait(1, 2, 0, 0)] },
  "rs_wait_timeout" => -> { S.rs_open(1, [], ""); S.rs_wait(1, 1, 5, 9) },
  "rs_wait_fail" => -> { S.rs_wait(1, 1, 1, 8) },
}
# A wait for bytes that never come runs its whole time: "rs_wait_<ms>ms".
[0, 1, 7, 8, 9, 16, 17, 800].each do |ms|
  C["rs_wait_#{ms}ms"] = -> { S.rs_open(1, [], ""); S.rs_wait(1, 1, 5, ms) }
end
p C[QvTest.pick].call
