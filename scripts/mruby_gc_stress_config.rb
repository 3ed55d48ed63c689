# Appended to mruby_build_config.rb for the mruby of the GC-stress build (scripts/setup.sh
# --gc-stress): the same library and mrbc with a full collection at every object allocation
# (MRB_GC_STRESS), compiled by gcc with AddressSanitizer and UndefinedBehaviorSanitizer as the
# runtime's test build is (its programs carry the sanitizer runtimes), so that an object that
# C code holds where the collector cannot see it is freed at its first chance and mruby's own
# next use of it is reported.

MRuby.targets['host'].tap do |conf|
  conf.defines << 'MRB_GC_STRESS'
  sanitize = %w[-fsanitize=address,undefined -fno-sanitize-recover=undefined
                -fno-omit-frame-pointer]
  [conf.cc, conf.cxx, conf.linker].each do |tool|
    tool.flags << sanitize
  end
end
