# Every file method that reads, makes, changes or reaches a file, given one
# name (QvTest.pick); the results, or the exception a name raises, in order.
F = WrpFileApi
M = WrpMsCApi
n = QvTest.pick
def try
  yield
rescue => e
  e.class.to_s
end
r = []
r << try {
  fd = F.open(n, 0, 0)[0]
  fd >= 0 ? [fd, F.read(fd, 64), F.close(fd)] : fd
}
r << try {
  fd = F.open(n, 1 | 256 | 512, 128)[0]
  fd >= 0 ? [fd, F.write(fd, "owned", 5), F.close(fd)] : fd
}
r << try {
  fd = F.creat(n, 128)[0]
  fd >= 0 ? [fd, F.write(fd, "owned", 5), F.close(fd)] : fd
}
r << try {
  fd = F.open(n, 2 | 8, 0)[0]
  fd >= 0 ? [fd, F.write(fd, "owned", 5), F.close(fd)] : fd
}
r << try { F.mkdir(n)[0] }
r << try { F.rmdir(n)[0] }
r << try { F.remove(n)[0] }
r << try { F.rename("A:\\VICTIM.TXT", n)[0] }
r << try { F.rename(n, "A:\\MOVED.TXT")[0] }
r << try { F._dos_findfirst(n, 16)[0] }
r << try { M.chdir(n)[0] }
r << try { fd = F.creat("A:\\HERE.TXT", 128)[0]; x = F.write(fd, "here", 4); F.close(fd); x[0] }
p r
