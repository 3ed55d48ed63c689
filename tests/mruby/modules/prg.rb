# Cases of WrpCncPrgApi, picked by name.
P = WrpCncPrgApi
HOME = "//CNC_MEM/USER/PATH1/"
# Downloads a text into a folder in pieces of 20 bytes.
def download(folder, text)
  r = [P.cnc_dwnstart4(0, folder)]
  at = 0
  while at < text.size
    piece = text[at, 20]
    r << P.cnc_download4(piece.size, piece)[0]
    at += 20
  end
  r << P.cnc_dwnend4
end
# Uploads a program in pieces of 25 bytes: the codes that were not 0, the
# number of calls and the text.
def upload(path)
  codes = [P.cnc_upstart4(0, path)]
  text = ""
  loop do
    r = P.cnc_upload4(25)
    codes << r[0]
    break if r[0] != 0 || r[1] == 0
    text += r[2]
  end
  codes << P.cnc_upend4
  failed = []
  codes.each { |c| failed.push(c) if c != 0 }
  [failed, codes.size, text]
end
PROGRAM = "%\nO0300(ROUND TRIP)\nN1 G90 G00 X0 Y0\nN2 G01 X10. F100\nM30\n%\n"
C = {
  "slctmain" => -> { [P.cnc_pdf_slctmain("O0012"), P.cnc_pdf_rdmain] },
  "slctmain_missing" => -> { [P.cnc_pdf_slctmain("O9999"), P.cnc_pdf_rdmain] },
  "slctmain_long" => -> { [P.cnc_pdf_slctmain(HOME + "L/" * 108 + "O0001" + "X" * 80), P.cnc_pdf_rdmain[1].size] },
  "rdmain_fail" => -> { P.cnc_pdf_rdmain },
  "rdline" => -> { P.cnc_rdpdf_line("O0012", 2, 2, 100) },
  "rdline_cut" => -> { P.cnc_rdpdf_line("O0012", 2, 3, 5) },
  "rdline_none" => -> { P.cnc_rdpdf_line("O0012", 1, 1, -1) },
  "rdline_missing" => -> { P.cnc_rdpdf_line("O0404", 1, 1, 10) },
  "rdline_past" => -> { P.cnc_rdpdf_line("O0012", 9, 1, 10) },
  "rdline_negative" => -> { [P.cnc_rdpdf_line("O0012", -1, 2, 100), P.cnc_rdpdf_line("O0012", 2, -1, 100)] },
  "wrline" => -> { [P.cnc_wrpdf_line(HOME + "O0012", 1, "N15 G04\nEXTRA", 8), P.cnc_rdpdf_line("O0012", 1, 9, 100)[1]] },
  "wrline_past" => -> { P.cnc_wrpdf_line("O0012", 7, "N1\n", 3) },
  "wrline_negative" => -> { [P.cnc_wrpdf_line("O0012", -1, "N1\n", 3), P.cnc_rdpdf_line("O0012", 1, 9, 100)[1]] },
  "delline" => -> { [P.cnc_pdf_delline("O0012", 2, 1), P.cnc_rdpdf_line("O0012", 1, 9, 100)[1]] },
  "delline_past" => -> { P.cnc_pdf_delline("O0012", 5, 1) },
  "delline_negative" => -> { [P.cnc_pdf_delline("O0012", -2, 1), P.cnc_pdf_delline("O0012", 2, -1), P.cnc_rdpdf_line("O0012", 1, 9, 100)[1]] },
  "actpt" => -> { [P.cnc_pdf_slctmain("O0012"), P.cnc_pdf_rdactpt, P.cnc_pdf_wractpt("O0012", 0, 3), P.cnc_pdf_rdactpt, P.cnc_pdf_wractpt("O0012", 1, -1)] },
  "actpt_fail" => -> { P.cnc_pdf_rdactpt },
  "wractpt_past" => -> { P.cnc_pdf_wractpt("O0012", 0, 9) },
  "wractpt_wide" => -> { P.cnc_pdf_wractpt("O0012", 65536, 3) },
  "curdir_wide" => -> { [P.cnc_wrpdf_curdir(65537, "//CNC_MEM/USER/"), P.cnc_rdpdf_curdir(65537)] },
  "seqsrch" => -> { [P.cnc_pdf_slctmain("O0012"), P.cnc_seqsrch(20), P.cnc_pdf_rdactpt[2], P.cnc_seqsrch(2)] },
  "curdir" => -> { [P.cnc_rdpdf_curdir(1), P.cnc_wrpdf_curdir(1, "//CNC_MEM/USER/"), P.cnc_rdpdf_curdir(1)] },
  "curdir_fail" => -> { P.cnc_rdpdf_curdir(1) },
  "curdir_bad" => -> { [P.cnc_rdpdf_curdir(2), P.cnc_wrpdf_curdir(1, "//CNC_MEM/NONE/")] },
  "add_del" => -> { [P.cnc_pdf_add("NEW/"), P.cnc_pdf_add("NEW/O0200"), P.cnc_rdpdf_subdirn(HOME + "NEW/"), P.cnc_pdf_del("NEW/"), P.cnc_pdf_del("NEW/O0200"), P.cnc_pdf_del("NEW/"), P.cnc_rdpdf_subdirn(HOME)] },
  "add_taken" => -> { P.cnc_pdf_add("O0012") },
  "rename" => -> { [P.cnc_pdf_rename("O0100", "O0101"), P.cnc_rdpdf_line("O0101", 1, 1, 20), P.cnc_pdf_rename("O0101", "O0012")] },
  "round_trip" => -> { [download(HOME, PROGRAM), upload("O0300")] },
  "round_trip_same" => -> { download(HOME, PROGRAM); upload("O0300")[2] == PROGRAM },
  "download_cut" => -> { [P.cnc_dwnstart4(0, HOME), P.cnc_download4(50, "%\nO7\n%\n"), P.cnc_dwnend4, P.cnc_rdpdf_line("O7", 1, 1, 10)] },
  "download_empty" => -> { [P.cnc_dwnstart4(0, HOME), P.cnc_download4(3, "%\n%"), P.cnc_dwnend4] },
  "download_unstarted" => -> { [P.cnc_download4(2, "O1"), P.cnc_dwnend4] },
  "upload_none" => -> { [P.cnc_upstart4(0, "O0012"), P.cnc_upload4(0), P.cnc_upend4] },
  "upload_claims_less" => -> { [P.cnc_upstart4(0, "O0012"), P.cnc_upload4(25), P.cnc_upend4] },
  "upload_claims_more" => -> { P.cnc_upstart4(0, "O0012"); r = P.cnc_upload4(25); P.cnc_upend4; [r[0], r[1], r[2].size] },
  "upload_claims_negative" => -> { [P.cnc_upstart4(0, "O0012"), P.cnc_upload4(25), P.cnc_upend4] },
  "upload_unstarted" => -> { P.cnc_upload4(25) },
  "upload_missing" => -> { P.cnc_upstart4(0, "O0404") },
  "verify" => -> { download(HOME, PROGRAM); [P.cnc_vrfstart, P.cnc_verify(PROGRAM, PROGRAM.size), P.cnc_vrfend] },
  "verify_differs" => -> { [P.cnc_vrfstart, P.cnc_verify("%\nO0012\nN1\n%\n", 100), P.cnc_vrfend] },
  "verify_twice" => -> { [P.cnc_vrfstart, P.cnc_vrfstart, P.cnc_vrfend] },
  "exeprgname" => -> { [P.cnc_pdf_slctmain("O0012"), P.cnc_exeprgname2, P.cnc_exeprgname] },
  "exeprgname_none" => -> { [P.cnc_exeprgname2, P.cnc_exeprgname] },
  "mdi" => -> { [P.cnc_wrmdiprog(100, "G91 G28 Z0\nM30\n"), P.cnc_wrmdipntr(2), P.cnc_pdf_slctmain("O0012"), P.cnc_rdmdipntr] },
  "mdi_past" => -> { [P.cnc_wrmdiprog(4, "G91 G28 Z0\n"), P.cnc_wrmdipntr(2)] },
  "stubs" => -> { [P.cnc_saveprog_start, P.cnc_saveprog_end, P.cnc_file_cpmv_start(1, "a", "b", 2), P.cnc_file_cpmv_poll, P.cnc_file_cpmv_end, P.cnc_file_cpmv_restart(3)] },
  "cpmv_type" => -> { begin; P.cnc_file_cpmv_start(1, 5, "b", 2); rescue TypeError => e; e.class; end },
  "drive" => -> { P.cnc_rdpdf_drive },
  "drive_count" => -> { r = P.cnc_rdpdf_drive; [r[0], r[1][0], r[1][1].size] },
  "inf" => -> { [P.cnc_rdpdf_inf("//CNC_MEM/", 1), P.cnc_rdpdf_inf("//CNC_MEM/", 2), P.cnc_rdpdf_inf("//NONE/", 1)] },
  "subdir_30" => -> { r = P.cnc_rdpdf_subdir(30, HOME + "MANY/", 0); [r[0], r[1], r[2].size, r[2][0], r[2][29]] },
  "subdir_short" => -> { r = P.cnc_rdpdf_subdir(30, HOME + "MANY/", 20); [r[0], r[1], r[2].size, r[2][9]] },
  "subdir_past" => -> { P.cnc_rdpdf_subdir(5, HOME, 4) },
  "subdir_0" => -> { [P.cnc_rdpdf_subdir(0, HOME, 0), P.cnc_rdpdf_subdir(129, HOME, 0)] },
  "count_wide" => -> { [65537, 65664, -65535, 32768, 32767].map { |n| [P.cnc_rdpdf_subdir(n, "LIB", 0)[0], P.cnc_rdpdf_alldir(n, "LIB", 0, 0, 0)[0]] } },
  "subdir_wide" => -> { [P.cnc_rdpdf_subdir(5, "LIB", 65536), P.cnc_rdpdf_subdir(5, "LIB", 32766)] },
  "subdir_long" => -> { P.cnc_rdpdf_subdir(1, HOME + "L/" * 95 + "ZZZZ" * 30, 0) },
  "alldir" => -> { P.cnc_rdpdf_alldir(10, HOME, 0, 0, 0) },
  "alldir_7" => -> { r = P.cnc_rdpdf_alldir(10, HOME + "SEVEN/", 0, 1, 2); [r[0], r[1], r[2].map { |e| e[9] }] },
  "alldir_fail" => -> { P.cnc_rdpdf_alldir(3, HOME + "NONE/", 0, 0, 0) },
  "attr" => -> { [P.cnc_wrpdf_attr("O0012", 1, 2), P.cnc_wrpdf_attr("O0404", 1, 2)] },
  "subdirn" => -> { P.cnc_rdpdf_subdirn(HOME) },
  "type" => -> { begin; P.cnc_pdf_slctmain(12); rescue TypeError => e; e.class; end },
  "arity" => -> { begin; P.cnc_rdpdf_line("O0012", 1); rescue ArgumentError => e; e.class; end },
}
p C[QvTest.pick].call
