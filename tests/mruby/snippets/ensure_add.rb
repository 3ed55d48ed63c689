# A method whose ensure clause adds to a string: the ensure handler keeps
# what it was entered with (here the return) in a register of its own.
def g(o)
  begin
    return 1
  ensure
    "a" + o
  end
end
p g("b")
