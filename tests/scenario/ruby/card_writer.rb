# Writes 4 KiB to "B:\BIG.TXT" through WrpFileApi, as much as each write
# takes, until a write fails or takes nothing, then prints how much went
# and the last answer: "wrote N then RESULT ERRNO".
F = WrpFileApi
text = "0123456789abcdef" * 256
fd = F.creat("B:\\BIG.TXT", WrpApi::S_IWRITE)[0]
done = 0
answer = [0, 0, 0]
while done < text.size
  answer = F.write(fd, text[done..-1], text.size - done)
  break if answer[0] != 0 || answer[2] == 0
  done += answer[2]
end
F.close(fd)
puts "wrote #{done} then #{answer[0]} #{answer[1]}"
