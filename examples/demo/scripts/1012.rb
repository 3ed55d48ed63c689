# The demo's tool sheet: the tool life parameters 6800 to 6813 read as one
# range with WrpCncDtApi, the geometry of tools 1 to 3 and the pot of
# magazine 1 (12 pots) each sits in (WrpCncTlMngApi), the tool in use and the counts of the life
# groups (WrpCncTlLifeApi) and the programs on the data server
# (WrpCncDsApi), shown on the console and on the screen SHEET in columns of
# 10 characters.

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

def field(v)
  format("%10s", v.to_s)
end

r = WrpCncDtApi.cnc_rdparar(6800, 0, 6813, 200)
if r[0] != 0
  show "PARAMETER READ FAILED #{r[0]}"
else
  r[2].each { |number, _type, values| show format("%-6d", number) + values.map { |v| field(v) }.join }
end

geometry = WrpCncTlMngApi.cnc_rdtoolgeom_tlm(1, 3)
pots = WrpCncTlMngApi.cnc_rdmagazine(12, (1..12).map { |pot| [1, pot] })
if geometry[0] != 0 || pots[0] != 0
  show "TOOL READ FAILED #{geometry[0]} #{pots[0]}"
else
  show "TOOL" + %w[POT G1 G2 G3 G4 G5].map { |h| field(h) }.join
  geometry[2].each_with_index do |g, i|
    pot = pots[2].find { |_m, _p, tool| tool == i + 1 }
    show format("%-4d", i + 1) + field(pot ? pot[1] : "-") + g.map { |b| field(b) }.join
  end
end

use = WrpCncTlLifeApi.cnc_rdusetlno(1, 2)
range = WrpCncTlLifeApi.cnc_rdtoolrng(1, 2)
if use[0] != 0 || range[0] != 0
  show "TOOL LIFE READ FAILED #{use[0]} #{range[0]}"
else
  show "GROUP" + %w[IN-USE TOOLS LIFE COUNT].map { |h| field(h) }.join
  range[1][2].each_with_index do |(tools, life, count), i|
    show format("%-5d", i + 1) + [use[1][2][i], tools, life, count].map { |v| field(v) }.join
  end
end

listing = WrpCncDsApi.cnc_rddsfile("/NC", ["O*", 0, 1, 8])
if listing[0] != 0
  show "DATA SERVER READ FAILED #{listing[0]}"
else
  show "DATA SERVER #{listing[1][3]} #{listing[1][1]} PROGRAMS"
  listing[2].each { |e| show format("%-10s", e[8]) + field(e[6]) + "  " + e[9] }
end
