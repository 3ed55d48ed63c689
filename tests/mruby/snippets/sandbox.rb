# Reports what a script may reach: each line names a probe and its outcome.
def probe(name)
  print name, ": ", yield.inspect, "\n"
rescue Exception => e
  print name, ": ", e.class, "\n"
end

probe("eval") { eval("1 + 1") }
probe("Kernel.eval") { Kernel.eval("1 + 1") }
probe("instance_eval") { [1, 2].instance_eval("size + 1") }
probe("class_eval") { String.class_eval("def probe_added; end") }
probe("module_eval") { Kernel.module_eval("1 + 1") }
probe("class_eval block") { String.class_eval { self } }
probe("module_eval block") { Kernel.module_eval { self } }
probe("IO") { Object.const_defined?(:IO) }
probe("File") { Object.const_defined?(:File) }
probe("open") { open("A:/x.txt") }
probe("system") { system("ls") }
probe("`") { `ls` }
p [1, "two", :three]
puts "puts", 7
