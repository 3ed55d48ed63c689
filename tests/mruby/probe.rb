# Loaded from its image by mruby_build_test; QvProbe is defined in C++ by the test.

def call_cpp_add
  QvProbe.add(40, 2)
end

# A Float travels through registers, an Array and a C++ call; a sum is computed by the VM.
def float_roundtrip(x)
  a = [x, 0.1 + 0.2]
  [QvProbe.echo(a[0]), a[1]]
end

def add_one(x)
  x + 1
rescue RangeError => e
  e.message
end

# The C++ method raises with a C++ object alive in its frame.
def rescue_cpp_raise
  QvProbe.raise_guarded('boom')
rescue RuntimeError => e
  e.message
end

def spin(n)
  i = 0
  i += 1 while i < n
  i
end

:loaded
