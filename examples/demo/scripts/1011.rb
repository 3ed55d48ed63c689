# The demo's program transfer: a small drilling program written into the
# folder PATH1 with WrpCncPrgApi (download in pieces of 16 bytes), its lines
# read back one by one, and the whole program uploaded again and compared
# with what was written; the outcome shows on the console and on the screen
# SHEET.

# Each line goes to the console and to the next line n of the screen SHEET,
# whose 16 fields show the PMC texts from D1000 + 68 x n on (at most 66
# characters, ended by a 0 byte), written 24 bytes a transfer.
$sheet_line = 0
def show(text)
  puts text
  bytes = $sheet_line < 16 ? text[0, 66].bytes + [0] : []
  at = 1000 + 68 * $sheet_line
  i = 0
  while i < bytes.size
    piece = bytes[i, 24]
    WrpPmcApi.pmc_wrpmcrng(8 + piece.size, 9, 0, at + i, at + i + piece.size - 1, [piece])
    i += 24
  end
  $sheet_line += 1
end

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
show failed == 0 ? "O1234 WRITTEN" : "O1234 WRITE FAILED"

line = 1
loop do
  r = P.cnc_rdpdf_line(FOLDER + "O1234", line, 1, 80)
  break if r[0] != 0
  show format("%3d %s", line, r[1].chomp)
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
show back == PROGRAM ? "O1234 READ BACK: SAME" : "O1234 READ BACK: DIFFERS"
