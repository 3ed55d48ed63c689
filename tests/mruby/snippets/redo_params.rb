# redo restarts a block's body with its parameters as they are: with more
# parameters than a call's argument count holds, with a rest parameter, with
# optional and keyword parameters whose defaults are not taken again.
n = 0
r = Proc.new { |a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22, a23, a24, a25, a26, a27, a28, a29, a30, a31| n += 1; redo if n < 2; [a1, a31, n] }.call(*1..31)
p r
n = 0
r = Proc.new { |b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15, b16| n += 1; b16 += 1; redo if n < 3; [b1, b16, n] }.call(*1..16)
p r
n = 0
p([[1, 2, 3]].map { |a, *rest| n += 1; redo if n < 2; [a, rest] })
n = 0
p([1].map { |a, b = 5, k: 7| b += 1; k += 1; n += 1; redo if n < 3; [a, b, k] })
# retry in a method of many parameters begins its body again too.
def many(b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15, b16)
  tries ||= 0
  tries += 1
  raise "again" if tries < 3
  [b1, b16, tries]
rescue
  b16 += 10
  retry
end
p many(*1..16)
