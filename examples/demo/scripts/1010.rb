# The demo's parameter sheet: the stroke limits (parameters 1320 and 1321, a
# value per axis, in mm) and the dry-run feed (parameter 1410) read as one
# range with WrpCncDtApi and shown on the console and on the screen SHEET
# in columns of 10 characters: one row a parameter, one column an axis.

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

# A real parameter value {mantissa, decimals} as text.
def real_text(pair)
  mantissa, decimals = pair
  scale = 1
  decimals.times { scale *= 10 }
  digits = (mantissa.abs % scale).to_s
  digits = "0" + digits while digits.size < decimals
  whole = (mantissa.abs / scale).to_s
  (mantissa < 0 ? "-" : "") + (decimals > 0 ? whole + "." + digits : whole)
end

names = WrpCncAxisApi.cnc_exaxisname2(0, 1, 3)
axes = names[0] == 0 ? names[2] : ["1", "2", "3"]
r = WrpCncDtApi.cnc_rdparar(1320, -1, 1410, 1000)
if r[0] != 0
  show "PARAMETER READ FAILED #{r[0]}"
else
  show format("%-6s", "NO.") + axes.map { |a| format("%10s", a) }.join
  r[2].each do |number, type, values|
    shown = (type & 0xFF) == 255 ? values[0, axes.size] : values
    fields = shown.map { |v| format("%10s", v.is_a?(Array) ? real_text(v) : v.to_s) }
    show format("%-6d", number) + fields.join
  end
end
