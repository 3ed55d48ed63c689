# mruby build configuration for QUVANE (used by scripts/setup.sh with mruby 3.1.0).
#
# One build, 'host': libmruby.a for the runtime (linked into a shared library, hence -fPIC) and
# the mrbc that compiles our script images. Raises are C++ exceptions so they unwind the C++
# frames of methods written in C++. The configuration macros below change the layout of
# mrb_state and mrb_value: setup.sh copies them from the finished build into the installed
# mrbconf.h, so every file that includes the mruby headers agrees with the library.

MRuby::Build.new('host') do |conf|
  conf.toolchain :gcc

  # Raises unwind C++ frames (the core is compiled with -fexceptions, the VM as C++).
  conf.enable_cxx_exception

  conf.defines += %w[
    MRB_USE_DEBUG_HOOK
    MRB_NO_BOXING
    MRB_INT32
  ]

  [conf.cc, conf.cxx].each do |cc|
    cc.flags << '-fPIC'
  end

  conf.gem core: 'mruby-compiler'
  conf.gem core: 'mruby-sprintf'
  conf.gem core: 'mruby-print'
  conf.gem core: 'mruby-struct'
  conf.gem core: 'mruby-numeric-ext'
  conf.gem core: 'mruby-eval'
  conf.gem core: 'mruby-bin-mrbc'
end
