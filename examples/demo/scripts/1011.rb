# The demo's program transfer: a small drilling program written into the
# folder PATH1 with WrpCncPrgApi (download in pieces of 16 bytes), its lines
# read back one by one, and the whole program uploaded again and compared
# with what was written.
P = WrpCncPrgApi
FOLDER = "//CNC_MEM/USER/PATH1/"
PROGRAM = "%\nO1234(DEMO DRILL)\nN1 G90 G00 X0 Y0\nN2 G81 Z-5. R2. F200\nN3 G80\nM30\n%\n"

failed = 0
failed += 1 if P.cnc_dwnstart4(0, FOLDER) != 0
at = 0
while at < PROGRAM.size
  piece = PROGRAM[at, 16]
  failed += 1 if P.cnc_download4(piece.size, piece)[0] != 0
  at += 16
end
failed += 1 if P.cnc_dwnend4 != 0
puts failed == 0 ? "O1234 WRITTEN" : "O1234 WRITE FAILED"

line = 1
loop do
  r = P.cnc_rdpdf_line(FOLDER + "O1234", line, 1, 80)
  break if r[0] != 0
  puts format("%3d %s", line, r[1].chomp)
  line += 1
end

back = ""
if P.cnc_upstart4(0, FOLDER + "O1234") == 0
  loop do
    r = P.cnc_upload4(32)
    break if r[0] != 0 || r[1] == 0
    back += r[2]
  end
  P.cnc_upend4
end
puts back == PROGRAM ? "O1234 READ BACK: SAME" : "O1234 READ BACK: DIFFERS"
