# program_gen.rb - random valid Ruby programs from a fixed seed, for the test
# that the image check accepts every image our mrbc makes and that the
# runtime's mruby prints what CRuby prints.
#
#   ruby program_gen.rb --seed S --first N --count K --out DIR
#
# Writes programs N..N+K-1 (program i comes from seed S and i alone, so a
# shard of the range gives the same programs as the whole) into DIR as
# pNNNNN.rb, runs each under this Ruby (one after another in this process:
# each names its constants and methods apart) and keeps what it prints in
# pNNNNN.want, with a last line "!uncaught <class>" when an exception ends
# it. DIR/manifest lists the programs' numbers, one a line.
#
# The programs keep to integers below 2**31 (mruby's integers are 32 bits
# wide here), print only integers, strings, symbols, nil, true, false and
# arrays of them (one array also twice in another), raise only exceptions
# whose class and message they choose, and end every loop by a counter, so
# that both interpreters print the same.

module ProgramGen
  # A local of the program: its name and what it holds (:int, :ctr, a
  # counter that ends a loop or a retry, or :num, an object of the
  # program's number class).
  Local = Struct.new(:name, :kind)

  # A method the program defined at the top level: its name, its required
  # and optional parameter counts, whether it takes a splat and how many
  # keywords.
  Meth = Struct.new(:name, :req, :opt, :rest, :kw)

  class Program
    MOD = 1009

    # tag: a suffix of the program's constants and methods, so that many
    # programs can run one after another in one process.
    # saves: the program also keeps a lambda that reads the locals of each
    # method and block body it runs and one that calls each proc it makes,
    # and its methods and its top level rescue NoMemoryError, call all it
    # kept and raise the error again (lines that draw nothing from the seed,
    # so the program is the one written without them, and that run only
    # when memory runs out). Every local holds an integer or a number object
    # and no kept proc raises: where one reads anything else or raises, the
    # top level prints what it found instead of raising, so the run neither
    # ends as a script error nor prints what CRuby printed.
    def initialize(seed, tag, saves: false)
      @r = Random.new(seed)
      @tag = tag
      @uid = 0
      @out = []
      @indent = 0
      @methods = []
      @num = "Num#{@tag}"
      @err = "Oops#{@tag}"
      @budget = 0
      @saves = saves
    end

    def generate
      line "class #{@err} < StandardError; end"
      saved_calls
      num_class
      @budget = 60 + @r.rand(120)
      (1 + @r.rand(3)).times { top_method }
      many_param_method if chance(0.5)
      class_family if chance(0.7)
      dynamic_class if chance(0.6)
      scope = []
      # Some programs hold many locals at the top (the compiler allows 255 registers).
      save "begin"
      (chance(0.2) ? 40 + @r.rand(80) : 3 + @r.rand(5)).times { new_local(scope) }
      while @budget > 0
        stmt(scope, 0, {})
      end
      line "p #{array_of(scope)}"
      save_reader(scope)
      # Drawn last, so that the program before it stays as it was.
      top_return if chance(0.35)
      rescue_memory(true)
      save "end"
      @out.join("\n") << "\n"
    end

    private

    def pick(list) = list[@r.rand(list.size)]
    def chance(p) = @r.rand < p
    def fresh(prefix) = "#{prefix}#{@uid += 1}"

    def line(text)
      @out << ("  " * @indent) + text
      @budget -= 1
    end

    # A line of the saves (see initialize): no budget, nothing drawn.
    def save(text)
      @out << ("  " * @indent) + text if @saves
    end

    # The list of what the program keeps and the method that calls it all
    # (a StandardError of a call is dropped; a NoMemoryError goes on).
    def saved_calls
      save "$saved#{@tag} = []"
      save "$lost#{@tag} = nil"
      save "def call_saved#{@tag}"
      save "  $saved#{@tag}.each do |s|"
      save "    begin"
      save "      s.call"
      save "    rescue StandardError => e"
      save "      $lost#{@tag} ||= [:raised, e.class]"
      save "    end"
      save "  end"
      save "end"
    end

    # Keeps a lambda that reads every local of the scope.
    def save_reader(scope)
      names = scope.map { |l| l.name }
      save "$saved#{@tag} << lambda do"
      save "  [#{names.join(', ')}].each { |x| $lost#{@tag} ||= [:read, x.class] unless x.is_a?(Integer) || x.is_a?(#{@num}) }"
      save "end"
    end

    # Closes the body of a method (top: of the top level's begin).
    def rescue_memory(top = false)
      save "rescue NoMemoryError => nme"
      save "  call_saved#{@tag}"
      save(top ? "  raise nme unless $lost#{@tag}" : "  raise nme")
      save "  p [:lost, $lost#{@tag}]" if top
    end

    def nest
      @indent += 1
      yield
    ensure
      @indent -= 1
    end

    # Counters (:ctr) end loops and retries: expressions read them, no
    # statement but their own changes them.
    def ints(scope) = scope.select { |l| l.kind == :int }
    def readable(scope) = scope.select { |l| l.kind != :num }
    def nums(scope) = scope.select { |l| l.kind == :num }

    def array_of(scope)
      names = scope.reject { |l| l.kind == :ctr }.last(12).map { |l| l.kind == :num ? "#{l.name}.v" : l.name }
      "[#{names.join(', ')}]"
    end

    # ---- classes ----

    # The number class: operators written in Ruby, so that arithmetic on
    # its objects calls back into the VM.
    def num_class
      line "class #{@num}"
      nest do
        line "attr_reader :v"
        line "def initialize(v); @v = v % #{MOD}; end"
        line "def +(o); #{@num}.new(@v + (o.is_a?(#{@num}) ? o.v : o)); end"
        line "def -(o); #{@num}.new(@v - (o.is_a?(#{@num}) ? o.v : o)); end"
        line "def *(o); #{@num}.new(@v * ((o.is_a?(#{@num}) ? o.v : o) % 50)); end"
        line "def <(o); @v < (o.is_a?(#{@num}) ? o.v : o); end"
        line "def >(o); @v > (o.is_a?(#{@num}) ? o.v : o); end"
        line "def ==(o); o.is_a?(#{@num}) && o.v == @v; end"
        line "def [](i); @v + i; end"
        line "def to_s; \"#{@num}(\#{@v})\"; end"
        line "def inspect; to_s; end"
      end
      line "end"
    end

    # Base and derived classes with super (explicit and implicit), a
    # singleton method and a class method.
    def class_family
      base = "Base#{@tag}"
      sub = "Sub#{@tag}"
      line "class #{base}"
      nest do
        line "def initialize(a, b = 2); @a = a; @b = b; end"
        line "def sum(x, *r); (@a + @b + x + r.size) % #{MOD}; end"
        line "def tag(k: 1); [:base, k]; end"
        line "def self.make(n); new(n, n + 1); end"
      end
      line "end"
      line "class #{sub} < #{base}"
      nest do
        line "def initialize(a); super(a, a * 2 % #{MOD}); @c = 3; end"
        if chance(0.5)
          line "def sum(x, *r); r << 1; (super + @c) % #{MOD}; end"
        else
          line "def sum(x, *r); (super(x + 1, *r) + @c) % #{MOD}; end"
        end
        line "def tag(k: 2); super(k: k + 1) + [:sub]; end"
      end
      line "end"
      o = fresh("obj")
      line "#{o} = #{sub}.new(#{@r.rand(9)})"
      line "p #{o}.sum(#{@r.rand(9)}, #{@r.rand(9)}), #{o}.tag, #{o}.tag(k: 5), #{base}.make(3).sum(1)"
      line "def #{o}.extra(a, b = 1); [a, b, sum(a)]; end"
      line "p #{o}.extra(#{@r.rand(9)})"
      line "class << #{o}; def more; extra(4, 5).size; end; end"
      line "p #{o}.more"
      line "p(#{o}.respond_to?(:extra), #{sub}.new(1).respond_to?(:extra))"
    end

    # define_method with every kind of block parameter, and method_missing.
    def dynamic_class
      c = "Dyn#{@tag}"
      line "class #{c}"
      nest do
        line "[:one, :two, :three].each_with_index do |name, i|"
        nest { line "define_method(name) { |a, b = i, *r, &blk| [name, a, b, r.size, blk ? blk.call(a) : 0] }" }
        line "end"
        line "define_method(:kw) { |a, k: 4, **o| [a, k, o.size] }"
        line "def method_missing(name, *args, &blk)"
        nest do
          line "if name.to_s[0, 4] == \"dyn_\""
          nest { line "[name, args.size, blk ? blk.call(args.size) : nil]" }
          line "else"
          nest { line "super" }
          line "end"
        end
        line "end"
      end
      line "end"
      o = fresh("d")
      line "#{o} = #{c}.new"
      line "p #{o}.one(1), #{o}.two(1, 2, 3) { |x| x * 3 }, #{o}.three(5, 6, 7, 8), #{o}.kw(1, k: 2, z: 3)"
      line "p #{o}.dyn_x(1, 2), #{o}.dyn_y { |n| n + 10 }"
      line "begin"
      nest { line "#{o}.nothing_here(1)" }
      line "rescue NoMethodError"
      nest { line "p :no_method" }
      line "end"
    end

    # ---- methods ----

    def params(req, opt, rest, kw)
      ps = (1..req).map { |i| "a#{i}" }
      ps += (1..opt).map { |i| "o#{i} = #{i + 1}" }
      ps << "*rest" if rest
      ps += (1..kw).map { |i| "k#{i}: #{i * 10}" }
      ps
    end

    def top_method
      name = "#{fresh('m')}_#{@tag}"
      req = @r.rand(4)
      opt = @r.rand(3)
      rest = chance(0.4)
      kw = chance(0.3) ? 1 + @r.rand(2) : 0
      ps = params(req, opt, rest, kw)
      line "def #{name}(#{ps.join(', ')})"
      scope = (1..req).map { |i| Local.new("a#{i}", :int) } + (1..opt).map { |i| Local.new("o#{i}", :int) }
      scope += (1..kw).map { |i| Local.new("k#{i}", :int) }
      nest do
        scope << Local.new("a0", :int)
        line "a0 = 0"
        scope << Local.new("rs", :int)
        line "rs = #{rest ? 'rest.size' : '0'}"
        (1 + @r.rand(4)).times { stmt(scope, 2, {method: true}) }
        save_reader(scope)
        line "return a0 % #{MOD} if a0 > 500" if chance(0.3)
        line "(#{iexp(scope, 2)}) % #{MOD}"
      end
      rescue_memory
      line "end"
      @methods << Meth.new(name, req, opt, rest, kw)
    end

    # A method of 15 to 31 parameters (the VM packs 15 or more arguments
    # into one array), and a block of as many that loops with redo.
    def many_param_method
      n = 15 + @r.rand(17)
      name = "#{fresh('wide')}_#{@tag}"
      args = (1..n).map { |i| "w#{i}" }
      line "def #{name}(#{args.join(', ')})"
      nest do
        line "t = 0"
        line "begin"
        nest do
          line "t += 1"
          line "raise #{@err}, \"wide\" if t < 3"
        end
        line "rescue #{@err}"
        nest { line "retry" }
        line "end"
        line "[t, w1, w#{n}, #{args.sample(random: @r)}]"
      end
      line "end"
      line "p #{name}(#{(1..n).to_a.join(', ')})"
      line "p #{name}(*#{(1..n).map { |i| i * 2 }.inspect})"
      bargs = (1..n).map { |i| "b#{i}" }
      rc = fresh("rc")
      line "#{rc} = 0"
      line "p([#{(1..n).to_a.inspect}].map do |#{bargs.join(', ')}|"
      nest do
        line "#{rc} += 1"
        line "redo if #{rc} < 3"
        line "[b1, b#{n}, #{rc}]"
      end
      line "end)"
      pr = fresh("pr")
      line "#{pr} = Proc.new { |#{bargs.join(', ')}, *more| [b1, b#{n}, more.size] }"
      line "p #{pr}.call(*(1..#{n + @r.rand(3)}).to_a), #{pr}.call(1, 2)"
    end

    # ---- statements ----

    def new_local(scope)
      if chance(0.25)
        l = Local.new(fresh("n"), :num)
        line "#{l.name} = #{@num}.new(#{ival(scope, 1)})"
      else
        l = Local.new(fresh("v"), :int)
        line "#{l.name} = #{ival(scope, 1)}"
      end
      scope << l
    end

    # A body of statements whose new locals stay inside it.
    def body(scope, depth, ctx, n = 1 + @r.rand(3))
      inner = scope.dup
      nest { n.times { stmt(inner, depth + 1, ctx) } }
    end

    def stmt(scope, depth, ctx)
      return simple(scope) if depth >= 6 || @budget <= 0 || (depth > 0 && chance(0.35))
      case @r.rand(20)
      when 0, 1 then new_local(scope)
      when 2, 3 then inplace(scope)
      when 4 then print_stmt(scope)
      when 5 then if_stmt(scope, depth, ctx)
      when 6 then while_stmt(scope, depth, ctx)
      when 7 then times_stmt(scope, depth, ctx)
      when 8 then each_stmt(scope, depth, ctx)
      when 9 then rescue_stmt(scope, depth, ctx)
      when 10 then retry_stmt(scope, depth, ctx)
      when 11 then proc_stmt(scope, depth, ctx)
      when 12 then call_stmt(scope)
      when 13 then case_stmt(scope, depth, ctx)
      when 14 then loop_break_stmt(scope, depth, ctx)
      when 15 then ensure_break_stmt(scope, depth, ctx)
      when 16 then yield_stmt(scope, depth, ctx)
      when 17 then interp_stmt(scope)
      when 18 then map_next_stmt(scope, depth, ctx)
      else inplace(scope)
      end
    end

    def simple(scope)
      case @r.rand(4)
      when 0 then new_local(scope)
      when 1 then print_stmt(scope)
      when 2 then interp_stmt(scope)
      else inplace(scope)
      end
    end

    # In-place arithmetic on a local: both forms the compiler turns into
    # one instruction on the local's register, on numbers and on objects.
    def inplace(scope)
      l = (ints(scope) + nums(scope)).sample(random: @r)
      return new_local(scope) unless l
      k = 1 + @r.rand(9)
      case @r.rand(5)
      when 0 then line "#{l.name} += #{k}"
      when 1 then line "#{l.name} = #{l.name} + #{k}"
      when 2 then line "#{l.name} -= #{k}"
      when 3 then line "#{l.name} = #{l.name} - #{k}"
      else
        if l.kind == :num
          line "#{l.name} *= #{k}"
        else
          line "#{l.name} = (#{l.name} * #{k}) % #{MOD}"
        end
      end
      line "p #{array_of(scope)}" if chance(0.3)
    end

    def print_stmt(scope)
      case @r.rand(3)
      when 0 then line "p #{array_of(scope)}"
      when 1 then line "puts #{iexp(scope, 2)}"
      else line "p #{iexp(scope, 2)}, #{iexp(scope, 1)}"
      end
    end

    # Interpolations with rescue modifiers inside them.
    def interp_stmt(scope)
      parts = (1 + @r.rand(3)).times.map do
        case @r.rand(4)
        when 0 then "\#{raise(#{@err}, 'x') rescue #{iexp(scope, 1)}}"
        when 1 then "\#{(#{iexp(scope, 1)}) rescue 0}"
        when 2 then "\#{#{@methods.empty? ? '1' : call_expr(scope)} rescue :r}"
        else "\#{[#{iexp(scope, 1)}, nil, :s]}"
        end
      end
      line "puts \"<#{parts.join(' ')}>\""
    end

    def cond(scope)
      a = iexp(scope, 1)
      case @r.rand(4)
      when 0 then "#{a} < #{iexp(scope, 1)}"
      when 1 then "#{a} % 2 == 0"
      when 2 then "#{a} > #{@r.rand(20)}"
      else "!(#{a} == #{@r.rand(5)})"
      end
    end

    def if_stmt(scope, depth, ctx)
      line "if #{cond(scope)}"
      body(scope, depth, ctx)
      if chance(0.5)
        line "elsif #{cond(scope)}"
        body(scope, depth, ctx)
      end
      if chance(0.6)
        line "else"
        body(scope, depth, ctx)
      end
      line "end"
    end

    def case_stmt(scope, depth, ctx)
      line "case #{iexp(scope, 1)} % 4"
      (1 + @r.rand(3)).times do |i|
        line "when #{i}#{chance(0.3) ? ", #{i + 3}" : ''}"
        body(scope, depth, ctx, 1)
      end
      line "else"
      body(scope, depth, ctx, 1)
      line "end"
    end

    # A loop statement inside a loop body: next and break.
    def loop_exits(scope)
      case @r.rand(4)
      when 0 then line "next if #{cond(scope)}"
      when 1 then line "break if #{cond(scope)}"
      end
    end

    def while_stmt(scope, depth, ctx)
      i = fresh("i")
      line "#{i} = 0"
      scope << Local.new(i, :ctr)
      rc = chance(0.2) ? fresh("rd") : nil
      line "#{rc} = 0" if rc
      kw = chance(0.3) ? "until #{i} >= " : "while #{i} < "
      line "#{kw}#{1 + @r.rand(4)}"
      inner = scope.dup
      nest do
        line "#{i} += 1"
        loop_exits(inner)
        if rc
          line "#{rc} += 1"
          line "redo if #{rc} == 1"
        end
        (1 + @r.rand(3)).times { stmt(inner, depth + 1, ctx.merge(loop: true)) }
      end
      line "end"
    end

    def times_stmt(scope, depth, ctx)
      j = fresh("j")
      line "#{1 + @r.rand(4)}.times do |#{j}|"
      inner = scope + [Local.new(j, :int)]
      nest do
        loop_exits(inner)
        (1 + @r.rand(3)).times { stmt(inner, depth + 1, ctx.merge(loop: true)) }
      end
      line "end"
    end

    def each_stmt(scope, depth, ctx)
      x = fresh("x")
      y = fresh("y")
      rows = (1 + @r.rand(3)).times.map { "[#{@r.rand(9)}, #{@r.rand(9)}]" }
      rc = fresh("rd")
      line "#{rc} = 0"
      scope << Local.new(rc, :ctr)
      form = pick(["each do |#{x}, #{y}|", "each_with_index do |(#{x}, #{y}), i#{@uid}|",
                   "each do |#{x}, *#{y}|"])
      line "[#{rows.join(', ')}].#{form}"
      inner = scope + [Local.new(x, :int)]
      inner << Local.new(y, :int) unless form.include?("*")
      nest do
        if chance(0.3)
          line "#{rc} += 1"
          line "redo if #{rc} == 1"
        end
        loop_exits(inner)
        (1 + @r.rand(3)).times { stmt(inner, depth + 1, ctx.merge(loop: true)) }
      end
      line "end"
    end

    def map_next_stmt(scope, depth, ctx)
      x = fresh("x")
      r = fresh("mv")
      line "#{r} = [#{@r.rand(9)}, #{@r.rand(9)}, #{@r.rand(9)}].map do |#{x}|"
      inner = scope + [Local.new(x, :int)]
      nest do
        line "next #{iexp(inner, 1)} if #{cond(inner)}"
        (@r.rand(2)).times { stmt(inner, depth + 1, ctx.merge(loop: true)) }
        line "(#{iexp(inner, 2)}) % #{MOD}"
      end
      line "end"
      # the array again beside itself, shown whole (no recursion)
      line "p #{r}, [#{r}, #{r}]"
    end

    def loop_break_stmt(scope, depth, ctx)
      c = fresh("c")
      r = fresh("lb")
      line "#{c} = 0"
      scope << Local.new(c, :ctr)
      line "#{r} = loop do"
      inner = scope.dup
      nest do
        line "#{c} += 1"
        line "break #{c} * 2 if #{c} > #{1 + @r.rand(3)}"
        (1 + @r.rand(2)).times { stmt(inner, depth + 1, ctx.merge(loop: true)) }
      end
      line "end"
      line "p #{r}"
      scope << Local.new(r, :int)
    end

    # break, next and redo out of a begin body, a rescue clause and an
    # ensure clause, with counters updated inside them.
    def ensure_break_stmt(scope, depth, ctx)
      c = fresh("e")
      rd = fresh("rd")
      line "#{c} = 0"
      line "#{rd} = 0"
      scope << Local.new(c, :ctr) << Local.new(rd, :ctr)
      line "while #{c} < #{2 + @r.rand(3)}"
      inner = scope.dup
      nest do
        line "begin"
        nest do
          line "#{c} += 1"
          line "next if #{c} == 3" if chance(0.3)
          line "raise #{@err}, \"in\" if #{c} % 2 == 0"
          body(inner, depth, ctx.merge(loop: true), 1)
        end
        line "rescue #{@err} => ex"
        nest do
          line "p [ex.message, #{c}]"
          line pick(["next", "#{c} += 1", "break if #{c} > 3", "#{rd} += 1", "redo if (#{rd} += 1) == 1"])
        end
        line "ensure"
        nest do
          line "#{c} += 0"
          line pick(["break if #{c} > 2", "p :ens", "#{c} = #{c} + 1"])
        end
        line "end"
      end
      line "end"
      line "p #{c}"
    end

    def rescue_stmt(scope, depth, ctx)
      line "begin"
      nest do
        body(scope, depth, ctx, 1 + @r.rand(2))
        case @r.rand(3)
        when 0 then line "raise #{@err}, \"e#{@r.rand(9)}\" if #{cond(scope)}"
        when 1 then line "raise \"plain\" if #{cond(scope)}"
        else line "#{@methods.empty? ? '1' : call_expr(scope)}"
        end
      end
      line "rescue #{@err} => err"
      nest { line "p [:oops, err.message]" ; body(scope, depth, ctx, 1) }
      line "rescue => err"
      nest { line "p [:rt, err.message, err.class]" }
      if chance(0.4)
        line "else"
        body(scope, depth, ctx, 1)
      end
      if chance(0.5)
        line "ensure"
        nest do
          c = ints(scope).sample(random: @r)
          line(c ? "#{c.name} += 1" : "p :ensure")
        end
      end
      line "end"
    end

    def retry_stmt(scope, depth, ctx)
      t = fresh("tries")
      line "#{t} = 0"
      scope << Local.new(t, :ctr)
      line "begin"
      inner = scope.dup
      nest do
        line "#{t} += 1"
        body(inner, depth, ctx, 1)
        line "raise #{@err}, \"again\" if #{t} < #{2 + @r.rand(3)}"
      end
      line "rescue #{@err}"
      nest do
        line "#{t} = #{t} + 0"
        line "retry"
      end
      line "ensure"
      nest { line "p [:tries, #{t}]" }
      line "end"
    end

    # Procs and lambdas with optional, splat, keyword and block parameters,
    # called with fewer and more arguments than they name.
    def proc_stmt(scope, depth, ctx)
      pr = fresh("pr")
      req = 1 + @r.rand(3)
      ps = (1..req).map { |i| "q#{i}" }
      ps << "qo = #{@r.rand(9)}" if chance(0.5)
      ps << "*qs" if chance(0.5)
      ps << "qk: #{@r.rand(9)}" if chance(0.4)
      lam = chance(0.4) && !ps.any? { |p| p.start_with?("qk") && false }
      inner = scope + (1..req).map { |i| Local.new("q#{i}", :int) }
      inner << Local.new("qo", :int) if ps.any? { |p| p.start_with?("qo") }
      if lam
        line "#{pr} = ->(#{ps.join(', ')}) do"
      else
        line "#{pr} = Proc.new do |#{ps.join(', ')}|"
      end
      nest do
        # a proc's missing arguments are nil; make them numbers first
        (1..req).each { |i| line "q#{i} ||= #{i}" } unless lam
        (@r.rand(3)).times { stmt(inner, depth + 1, ctx.merge(block: true)) }
        line "next #{iexp(inner, 1)} if #{cond(inner)}" if chance(0.3)
        extra = ps.any? { |p| p.start_with?("*") } ? "qs.size" : "0"
        save_reader(inner)
        line "[(#{iexp(inner, 2)}) % #{MOD}, #{extra}]"
      end
      line "end"
      save "$saved#{@tag} << -> { #{pr}.call(#{(1..req).to_a.join(', ')}) }"
      args = (1..req).map { iexp(scope, 1) }
      line "p #{pr}.call(#{args.join(', ')}), #{pr}.(#{args.join(', ')})"
      if lam
        line "begin"
        nest { line "#{pr}.call" }
        line "rescue ArgumentError"
        nest { line "p :arity" }
        line "end"
      else
        line "p #{pr}.call(#{(args + ['7', '8', '9']).join(', ')}), #{pr}.call"
        # An array alone is spread over the parameters where a proc names
        # two or more positional ones (with one and keywords, mruby keeps
        # the array whole where CRuby 3.1 spreads it).
        line "p #{pr}.call([#{args.join(', ')}])" if ps.count { |p| !p.start_with?("qk") } > 1
      end
      if ps.any? { |p| p.start_with?("qk") }
        line "p #{pr}.call(#{args.join(', ')}, qk: #{@r.rand(9)})"
      end
    end

    def yield_stmt(scope, depth, ctx)
      m = "#{fresh('yl')}_#{@tag}"
      line "def #{m}(a, *r)"
      nest do
        line "s = 0"
        line "r.each { |x| s += yield(a, x) }"
        line "s += yield(a, 0) if block_given?"
        line "[s % #{MOD}, r.size]"
      end
      line "end"
      u = fresh("u")
      w = fresh("w")
      inner = scope + [Local.new(u, :int), Local.new(w, :int)]
      args = (1 + @r.rand(3)).times.map { iexp(scope, 1) }
      line "p(#{m}(#{args.join(', ')}) do |#{u}, #{w}|"
      nest do
        (@r.rand(2)).times { stmt(inner, depth + 1, ctx.merge(block: true)) }
        line "next 1 if #{u} == #{w}" if chance(0.3)
        save_reader(inner)
        line "(#{iexp(inner, 2)}) % #{MOD}"
      end
      line "end)"
    end

    def call_expr(scope)
      m = @methods.sample(random: @r)
      args = (m.req + @r.rand(m.opt + 1)).times.map { iexp(scope, 1) }
      args += @r.rand(3).times.map { iexp(scope, 1) } if m.rest
      args << "k1: #{ival(scope, 0)}" if m.kw > 0 && chance(0.5)
      "#{m.name}(#{args.join(', ')})"
    end

    def call_stmt(scope)
      return print_stmt(scope) if @methods.empty?
      l = Local.new(fresh("r"), :int)
      line "#{l.name} = #{call_expr(scope)}"
      scope << l
      line "p #{l.name}"
    end

    # ---- the end of a program ----

    # A return at the top level ends the program (CRuby ends a loaded file
    # there): from a block of each or times, through an ensure clause, from a
    # proc called inside a method, from a block a method yields to, from loop,
    # or bare.
    def top_return
      k = @r.rand(3)
      case @r.rand(6)
      when 0
        x = fresh("x")
        line "[#{3.times.map { @r.rand(9) }.join(', ')}].each_with_index do |#{x}, i|"
        nest do
          line "p [:ret, #{x}]"
          line "return if i == #{k}"
        end
        line "end"
      when 1
        line "3.times do |i|"
        nest do
          line "begin"
          nest do
            line "p [:ret, i]"
            line "return if i == #{k}"
          end
          line "ensure"
          nest { line "p [:ensure, i]" }
          line "end"
        end
        line "end"
      when 2
        m = "#{fresh('via')}_#{@tag}"
        line "def #{m}(pr)"
        nest do
          line "pr.call"
          line "p :after_call"
        end
        line "ensure"
        nest { line "p :ensure_of_call" }
        line "end"
        line "#{m}(Proc.new { p :ret; return })"
      when 3
        m = "#{fresh('yr')}_#{@tag}"
        line "def #{m}"
        nest do
          line "#{1 + k}.times { |i| yield i }"
          line "p :after_yield"
        end
        line "end"
        line "#{m} { |i| p [:ret, i]; return if i == #{k} }"
      when 4
        c = fresh("c")
        line "#{c} = 0"
        line "loop do"
        nest do
          line "#{c} += 1"
          line "return if #{c} > #{k}"
        end
        line "end"
      else
        line "begin"
        nest do
          line "p :ret"
          line "return"
        end
        line "ensure"
        nest { line "p :ensure" }
        line "end"
      end
      line "p :never"
    end

    # ---- expressions (integers, kept below #{MOD} * a few) ----

    def ival(scope, depth)
      e = iexp(scope, depth)
      e =~ /\A-?\d+\z/ ? e : "(#{e}) % #{MOD}"
    end

    def iexp(scope, depth)
      if depth <= 0 || chance(0.3)
        l = (readable(scope) + nums(scope)).sample(random: @r)
        return @r.rand(20).to_s if l.nil? || chance(0.3)
        return l.kind == :num ? "#{l.name}.v" : l.name
      end
      a = iexp(scope, depth - 1)
      b = iexp(scope, depth - 1)
      case @r.rand(9)
      when 0, 1 then "(#{a} + #{b})"
      when 2 then "(#{a} - #{b})"
      when 3 then "(#{a} * #{1 + @r.rand(3)})"
      when 4 then "(#{cond(scope)} ? #{a} : #{b})"
      when 5 then "[#{a}, #{b}, #{@r.rand(9)}].size"
      when 6 then "(#{a} % #{2 + @r.rand(7)})"
      when 7
        n = nums(scope).sample(random: @r)
        n ? "(#{n.name} + #{a}).v" : "(#{a} + 1)"
      else "[#{a}, #{b}].max"
      end
    end
  end
end

module ProgramGen
  # Programs over `super` and the other Ruby 3.1 forms mruby 3.1 parses: each
  # is a few cases, every case prints what it computed. A super case
  # defines a base method that shows what it was called with, and a
  # derived one - `def ... end`, endless `def`, `define_method`, a singleton
  # method - calling super (bare, with arguments, with a block, with
  # `&blk`) from one position of its body (an interpolation, an argument, a
  # receiver, a condition, a block body, a rescue or an ensure clause).
  # Bare super is left out of `define_method`, where CRuby refuses it.
  class FormsProgram
    STYLES = %i[def_end endless define_method singleton singleton_class class_method].freeze
    POSITIONS = %i[plain interpolation argument receiver condition block rescue ensure
                   rescue_modifier].freeze
    # Parameter lists of the derived method: the names a call passes on and
    # the arguments the caller gives.
    PARAMS = [
      ["", [], []],
      ["a", %w[a], %w[4]],
      ["a, b = 2", %w[a b], %w[4]],
      ["a, b = 2", %w[a b], %w[4 5]],
      ["a, *r", %w[a *r], %w[4 5 6]],
      ["a, k: 1", %w[a k:\ k], %w[4 k:\ 8]],
      ["a, k: 1", %w[a k:\ k], %w[4]],
      ["*r, **o", %w[*r **o], %w[4 5 z:\ 6]],
      ["a, *r, k: 3, **o", %w[a *r k:\ k **o], %w[4 5 k:\ 9 y:\ 1]],
      ["a, k:", %w[a k:\ k], %w[4 k:\ 2]],
    ].freeze

    def initialize(seed, tag)
      @r = Random.new(seed)
      @tag = tag
      @uid = 0
      @out = []
    end

    def generate
      @out << "def pair#{@tag}(a, b) = [a, b]"
      (2 + @r.rand(5)).times do
        chance(0.6) ? super_case : other_case
      end
      @out.join("\n") << "\n"
    end

    private

    def pick(list) = list[@r.rand(list.size)]
    def chance(p) = @r.rand < p
    def fresh(prefix) = "#{prefix}#{@uid += 1}_#{@tag}"

    # ---- super ----

    def super_case
      style = pick(STYLES)
      position = pick(POSITIONS)
      plist, names, args = pick(PARAMS)
      form = pick(%i[bare bare_block empty args args_block amp])
      form = :args if style == :define_method && %i[bare bare_block].include?(form)
      ps = plist
      if form == :amp
        ps = ps.empty? ? "&blk" : "#{ps}, &blk"
      end
      call = super_call(form, names)
      body = positioned(position, call)
      base = fresh("Base")
      sub = fresh("Sub")
      base_def = pick(["def m(*a, **k, &b) = [:base, a, k, b ? b.call(7) : nil]",
                       "def m(*a, **k, &b)\n  [:base, a, k, b ? b.call(7) : nil]\nend",
                       "def m(*a, **k)\n  [:base, a, k, block_given? ? yield(7) : nil]\nend"])
      @out << "class #{base}"
      @out << base_def.gsub(/^/, "  ")
      @out << "  def self.m(*a, **k, &b) = [:cbase, a, k, b ? b.call(3) : nil]" if style == :class_method
      @out << "end"
      receiver = "#{sub}.new"
      case style
      when :def_end
        @out << "class #{sub} < #{base}"
        @out << "  def m#{paren(ps)}"
        @out << "    #{body}"
        @out << "  end"
        @out << "end"
      when :endless
        @out << "class #{sub} < #{base}"
        @out << "  def m#{ps.empty? && chance(0.5) ? '' : "(#{ps})"} = #{endless_body(body)}"
        @out << "end"
      when :define_method
        @out << "class #{sub} < #{base}"
        @out << "  define_method(:m) do #{ps.empty? ? '' : "|#{ps}|"}"
        @out << "    #{body}"
        @out << "  end"
        @out << "end"
      when :singleton, :singleton_class
        @out << "class #{sub} < #{base}; end"
        o = fresh("o")
        @out << "#{o} = #{sub}.new"
        if style == :singleton
          @out << (chance(0.5) ? "def #{o}.m#{paren(ps)}\n  #{body}\nend" : "def #{o}.m(#{ps}) = #{endless_body(body)}")
        else
          @out << "class << #{o}"
          @out << "  def m#{paren(ps)}"
          @out << "    #{body}"
          @out << "  end"
          @out << "end"
        end
        receiver = o
      when :class_method
        @out << "class #{sub} < #{base}"
        @out << (chance(0.5) ? "  def self.m#{paren(ps)}\n    #{body}\n  end" : "  def self.m(#{ps}) = #{endless_body(body)}")
        @out << "end"
        receiver = sub
      end
      block = chance(0.5) ? " { |x| x * #{2 + @r.rand(5)} }" : ""
      @out << "p #{receiver}.m#{args.empty? ? '' : "(#{args.join(', ')})"}#{block}"
      @out << "p #{receiver}.m#{args.empty? ? '' : "(#{args.join(', ')})"}" unless block.empty?
    end

    def paren(ps) = ps.empty? ? "" : "(#{ps})"

    # An endless method's body is one expression: a statement sequence goes
    # in parentheses, begin ... end stands as it is.
    def endless_body(body)
      return body if body.start_with?("begin")
      body.include?(";") ? "(#{body})" : body
    end

    def super_call(form, names)
      case form
      when :bare then "super"
      when :bare_block then "super { |x| x + 100 }"
      when :empty then "super()"
      when :args then "super(#{names.join(', ')})"
      when :args_block then "super(#{names.join(', ')}) { |x| x - 1 }"
      else "super(#{names.join(', ')}#{names.empty? ? '' : ', '}&blk)"
      end
    end

    def positioned(position, call)
      case position
      when :plain then call
      when :interpolation then "\"<\#{#{call}}>+\#{#{@r.rand(9)}}\""
      when :argument then "pair#{@tag}(:arg, #{call})"
      when :receiver then pick(["#{call}.size", "#{call}.last", "#{call}.inspect"])
      when :condition then pick(["#{call} ? :yes : :no", "(#{call}) && :and", "if #{call} then :then else :else end"])
      when :block then pick(["[1, 2].map { #{call} }", "Proc.new { #{call} }.call", "[0].map { |i| [i, #{call}] }"])
      when :rescue then "begin; raise 'x'; rescue; #{call}; end"
      when :ensure then "r = nil; begin; r = 0; ensure; r = #{call}; end; r"
      else "(raise('y') rescue #{call})"
      end
    end

    # ---- the other forms ----

    def other_case
      send(pick(%i[endless_case keyword_case safe_nav_case masgn_case numbered_case forward_case]))
    end

    def endless_case
      m = fresh("e")
      k = @r.rand(9)
      case @r.rand(4)
      when 0
        @out << "def #{m}(a, b = #{k}) = a * b + 1"
        @out << "p #{m}(2), #{m}(2, 3)"
      when 1
        @out << "def #{m}(a) = a.fdiv(0).to_i rescue :rescued"
        @out << "p #{m}(#{k})"
      when 2
        @out << "def #{m} = [#{k}, yield(#{k})]"
        @out << "p #{m} { |x| x + 1 }"
      else
        c = fresh("Ec")
        @out << "class #{c}; def initialize(v) = @v = v; def v = @v; def ==(o) = o.v == @v; end"
        @out << "p #{c}.new(#{k}) == #{c}.new(#{k}), #{c}.new(#{k}).v"
      end
    end

    def keyword_case
      m = fresh("kw")
      h = "{k: #{@r.rand(9)}, z: #{@r.rand(9)}}"
      head, calls = pick([
        ["def #{m}(a, *r, k:, o: 3, **kw, &b) = [a, r, k, o, kw, b&.call]",
         ["#{m}(1, 2, k: 5)", "#{m}(1, 2, 3, **#{h})", "#{m}(*[1, 2, 3], k: 4)",
          "#{m}(1, *[2, 3], 4, k: 6, w: 7)", "#{m}(9, k: 1) { :blk }"]],
        ["def #{m}(a, b = 2, *r, c, k: 1, **kw)\n  [a, b, r, c, k, kw]\nend",
         ["#{m}(1, 2, k: 5)", "#{m}(1, 2, 3, **#{h})", "#{m}(*[1, 2, 3], k: 4)",
          "#{m}(1, *[2, 3], 4, k: 6, w: 7)", "#{m}(9, 8) { :blk }"]],
        ["def #{m}(*r, k: 0, **kw) = [r, k, kw]",
         ["#{m}", "#{m}(1, **#{h})", "#{m}(*[1, 2], k: 4)", "#{m}(k: 6, w: 7)", "#{m}(9, {a: 1})"]],
      ])
      @out << head
      @out << "p #{calls.sample(2 + @r.rand(3), random: @r).join(', ')}"
    end

    def safe_nav_case
      v = fresh("sn")
      s = fresh("St")
      @out << "#{s} = Struct.new(:n)"
      @out << "#{v} = #{chance(0.5) ? 'nil' : "#{s}.new(#{@r.rand(9)})"}"
      @out << "#{v}&.n += 2"
      @out << "p #{v}&.n, #{v}&.n&.+(1), #{v}&.to_a&.map { |x| x.to_s }"
      @out << "#{v}&.n = 40"
      @out << "p #{v}&.n, (#{v}&.n || :none)"
    end

    def masgn_case
      a = fresh("ma")
      b = fresh("mb")
      c = fresh("mc")
      vals = (1..(1 + @r.rand(5))).map { @r.rand(20) }
      rhs = pick([vals.join(", "), "[#{vals.join(', ')}]", "*[#{vals.join(', ')}], #{@r.rand(9)}",
                  "#{@r.rand(9)}, [#{vals.join(', ')}]"])
      lhs = pick(["#{a}, *#{b}, #{c}", "*#{a}, #{b}", "#{a}, (#{b}, *#{c})", "(#{a}, #{b}), *#{c}",
                  "#{a}, #{b}, #{c}", "*#{a}", "#{a}, = "[0..-4]])
      @out << "#{lhs} = #{rhs}"
      names = [a, b, c].select { |n| lhs.include?(n) }
      @out << "p [#{names.join(', ')}]"
      @out << "#{a}, #{b} = #{b}, #{a}" if names.size >= 2
      @out << "p [#{names.join(', ')}]" if names.size >= 2
      @out << "p((#{a}, *#{b} = #{vals.inspect}))"
    end

    def numbered_case
      rows = (1..3).map { "[#{@r.rand(9)}, #{@r.rand(9)}]" }.join(", ")
      @out << pick(["p [#{rows}].map { _1 + _2 }", "p [#{rows}].map { _1 }",
                    "p [#{rows}].select { _2 > _1 }.size", "p [3, 1, 2].sort { _2 <=> _1 }", "p [[1, [2, 3]]].map { [_1, _2] }"])
    end

    def forward_case
      m = fresh("fw")
      n = fresh("to")
      @out << "def #{n}(*a, **k, &b) = [a, k, b ? b.call : nil]"
      head, args = pick([["def #{m}(...) = #{n}(...)", "#{@r.rand(9)}, k: 2"],
                         ["def #{m}(a, ...)\n  #{n}(a + 1, ...)\nend", "#{@r.rand(9)}, k: 2"],
                         ["def #{m}(*r, &b) = #{n}(*r, &b)", "#{@r.rand(9)}, #{@r.rand(9)}"],
                         ["def #{m}(&) = #{n}(1, &)", ""]])
      @out << head
      @out << "p #{m}(#{args}) { :b }, #{m}#{args.empty? ? '' : "(#{args})"}"
      x = fresh("hx")
      @out << "#{x} = #{@r.rand(9)}"
      @out << "p({#{x}:, y: 1})"
    end
  end
end

if $PROGRAM_NAME == __FILE__
  require "optparse"
  require "stringio"
  opts = { seed: 1, first: 0, count: 10, out: "programs", kind: "mixed" }
  OptionParser.new do |o|
    o.on("--seed N", Integer) { |v| opts[:seed] = v }
    o.on("--first N", Integer) { |v| opts[:first] = v }
    o.on("--count N", Integer) { |v| opts[:count] = v }
    o.on("--out DIR") { |v| opts[:out] = v }
    o.on("--kind KIND", %w[mixed forms saves]) { |v| opts[:kind] = v }
  end.parse!
  Dir.mkdir(opts[:out]) unless Dir.exist?(opts[:out])
  $VERBOSE = nil
  stdout = $stdout
  manifest = []
  opts[:count].times do |k|
    n = opts[:first] + k
    seed = opts[:seed] * 1_000_003 + n
    prog = case opts[:kind]
           when "forms" then ProgramGen::FormsProgram.new(seed, n.to_s)
           else ProgramGen::Program.new(seed, n.to_s, saves: opts[:kind] == "saves")
           end
    base = File.join(opts[:out], format("p%05d", n))
    File.write("#{base}.rb", prog.generate)
    $stdout = StringIO.new
    begin
      load "#{base}.rb"
    rescue StandardError => e
      print "!uncaught #{e.class}\n"
    ensure
      printed = $stdout.string
      $stdout = stdout
    end
    File.write("#{base}.want", printed)
    manifest << n.to_s
  end
  File.write(File.join(opts[:out], "manifest"), manifest.join("\n") + "\n")
end
