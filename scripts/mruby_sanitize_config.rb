# Appended to mruby_build_config.rb for the mruby of the fuzz build (scripts/setup.sh --sanitized):
# the same library and mrbc, compiled by clang (whose sanitizer runtimes the fuzz targets link)
# with AddressSanitizer and UndefinedBehaviorSanitizer, an undefined operation ending the run as
# in the runtime's own sanitized builds, and with libFuzzer's coverage instrumentation, so that
# the fuzz targets that run scripts learn which paths of the loader and the VM an input takes
# (the sanitizer runtimes that every program linked with it carries, mrbc too, take the
# coverage callbacks). -O1 (after the toolchain's -O3) as in the fuzz build: the sanitizers
# make clang's -O3 of the VM take many minutes.

MRuby.targets['host'].tap do |conf|
  sanitize = %w[-O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined
                -fno-omit-frame-pointer]
  conf.cc.command = 'clang'
  conf.cxx.command = 'clang++'
  conf.linker.command = 'clang++'
  [conf.cc, conf.cxx, conf.linker].each do |tool|
    tool.flags << sanitize
  end
  [conf.cc, conf.cxx].each do |tool|
    tool.flags << '-fsanitize=fuzzer-no-link'
  end
end
