# A bare super, and super with arguments, inside a block pass on the block of
# the method the block is in: also when the block is kept and called after the
# method returned, or during another call of the method with another block.
class Base
  def m(*args)
    [args, block_given? ? yield : :none]
  end
end

class Kept < Base
  def m
    Proc.new { super }
  end
end

class KeptArgs < Base
  def m
    Proc.new { super(1, 2) }
  end
end

class Nested < Base
  def m
    [0].map { |_| Proc.new { super } }.first
  end
end

class Again < Base
  def m
    $first ||= Proc.new { super }
    $first.call
  end
end

class Running < Base
  def m
    Proc.new { super }.call
  end
end

class WithParam < Base
  def m(x)
    Proc.new { super }
  end
end

p Kept.new.m { :kept }.call
p KeptArgs.new.m { :args }.call
p Nested.new.m { :nested }.call
Again.new.m { :first }
p Again.new.m { :second }
p Running.new.m { :running }
p WithParam.new.m(7) { :param }.call
p Kept.new.m.call
