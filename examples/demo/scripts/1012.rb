# The demo's tool sheet: the tool life parameters 6800 to 6813 read as one
# range with WrpCncDtApi, the geometry of tools 1 to 3 and the pot of
# magazine 1 (12 pots) each sits in (WrpCncTlMngApi), the tool in use and the counts of the life
# groups (WrpCncTlLifeApi) and the programs on the data server
# (WrpCncDsApi), shown on the console in fields of 10 characters.
def field(v)
  format("%10s", v.to_s)
end

r = WrpCncDtApi.cnc_rdparar(6800, 0, 6813, 200)
if r[0] != 0
  puts "PARAMETER READ FAILED #{r[0]}"
else
  r[2].each { |number, _type, values| puts format("%-6d", number) + values.map { |v| field(v) }.join }
end

geometry = WrpCncTlMngApi.cnc_rdtoolgeom_tlm(1, 3)
pots = WrpCncTlMngApi.cnc_rdmagazine(12, (1..12).map { |pot| [1, pot] })
if geometry[0] != 0 || pots[0] != 0
  puts "TOOL READ FAILED #{geometry[0]} #{pots[0]}"
else
  puts "TOOL" + %w[POT G1 G2 G3 G4 G5].map { |h| field(h) }.join
  geometry[2].each_with_index do |g, i|
    pot = pots[2].find { |_m, _p, tool| tool == i + 1 }
    puts format("%-4d", i + 1) + field(pot ? pot[1] : "-") + g.map { |b| field(b) }.join
  end
end

use = WrpCncTlLifeApi.cnc_rdusetlno(1, 2)
range = WrpCncTlLifeApi.cnc_rdtoolrng(1, 2)
if use[0] != 0 || range[0] != 0
  puts "TOOL LIFE READ FAILED #{use[0]} #{range[0]}"
else
  puts "GROUP" + %w[IN-USE TOOLS LIFE COUNT].map { |h| field(h) }.join
  range[1][2].each_with_index do |(tools, life, count), i|
    puts format("%-5d", i + 1) + [use[1][2][i], tools, life, count].map { |v| field(v) }.join
  end
end

listing = WrpCncDsApi.cnc_rddsfile("/NC", ["O*", 0, 1, 8])
if listing[0] != 0
  puts "DATA SERVER READ FAILED #{listing[0]}"
else
  puts "DATA SERVER #{listing[1][3]} #{listing[1][1]} PROGRAMS"
  listing[2].each { |e| puts format("%-10s", e[8]) + field(e[6]) + "  " + e[9] }
end
