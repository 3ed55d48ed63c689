# The demo's start-up script: the PMC words D100, D102 and D104 and the byte
# R110 written as a small CSV file to drive A: through WrpFileApi, then the
# drive's folder listed on the console, one "name size" line a file.
F = WrpFileApi
P = WrpPmcApi
rows = ["address,value"]
words = P.pmc_rdpmcrng(9, 1, 100, 105, 14)
words[1][4].each_with_index { |v, i| rows << "D#{100 + 2 * i},#{v}" } if words[0] == 0
byte = P.pmc_rdpmcrng(5, 0, 110, 110, 9)
rows << "R110,#{byte[1][4][0] & 0xFF}" if byte[0] == 0
text = rows.join("\n") + "\n"
fd = F.creat("A:\\PMC.CSV", WrpApi::S_IWRITE)[0]
if fd >= 0
  F.write(fd, text, text.size)
  F.close(fd)
end
found = F._dos_findfirst("A:\\*.*", 0)
while found[0] == 0
  puts "A:\\#{found[2][4]} #{found[2][3]}"
  found = F._dos_findnext
end
