# mruby 3.1.0 as built by scripts/setup.sh (configuration: scripts/mruby_build_config.rb).
#
# Provides:
#   mruby::mruby  imported static library with its headers and configuration macros
#   QV_MRUBY_LIBRARY  (optional) another build of the same mruby to link in place of the
#                 prefix's own libmruby.a; see below
#   QV_MRBC       path of the mrbc that compiles script images for this libmruby
#   qv_mrbc(OUTPUT <out> SOURCE <in.rb>... [DEBUG] [CSYMBOL <name>])
#                 compiles Ruby sources to one mruby image at build time; see below.
#   QV_MRUBY_SUITE  folder of the Ruby files of mruby's own test suite (test/t/ and the gems'
#                 test/ folders), which scripts/setup.sh keeps beside the prefix
#   qv_mruby_suite_images(<folder> <variable>)
#                 compiles every file of that suite; see below.
#
# Never Debian's libmruby-dev: its configuration (word boxing, 64-bit integers, setjmp raises)
# does not match what the runtime relies on.

set(QV_MRUBY_DIR "" CACHE PATH "mruby prefix built by scripts/setup.sh (the last line it prints)")

if(NOT QV_MRUBY_DIR)
  message(FATAL_ERROR "QV_MRUBY_DIR is not set. Run scripts/setup.sh and configure with "
                      "-DQV_MRUBY_DIR=<the path it prints on its last line> (or use the Makefile).")
endif()
get_filename_component(QV_MRUBY_DIR "${QV_MRUBY_DIR}" ABSOLUTE)
if(QV_MRUBY_DIR MATCHES "^/usr(/local)?/?$")
  message(FATAL_ERROR "QV_MRUBY_DIR=${QV_MRUBY_DIR} is a system mruby; use the prefix that "
                      "scripts/setup.sh builds.")
endif()
foreach(_qv_file include/mruby.h include/mrbconf.h lib/libmruby.a lib/mruby_defines.txt bin/mrbc)
  if(NOT EXISTS "${QV_MRUBY_DIR}/${_qv_file}")
    message(FATAL_ERROR "${QV_MRUBY_DIR} has no ${_qv_file}: not an mruby built by "
                        "scripts/setup.sh. Run it again and pass the path it prints.")
  endif()
endforeach()

# The configuration macros libmruby.a was compiled with. They change the layout of mrb_state
# and mrb_value and the way raises work, so every includer must see the same ones (the installed
# mrbconf.h defines them too).
file(STRINGS "${QV_MRUBY_DIR}/lib/mruby_defines.txt" QV_MRUBY_DEFINES REGEX "^MRB_[A-Z0-9_]+$")
foreach(_qv_def MRB_USE_CXX_EXCEPTION MRB_USE_DEBUG_HOOK MRB_NO_BOXING MRB_INT32)
  if(NOT _qv_def IN_LIST QV_MRUBY_DEFINES)
    message(FATAL_ERROR "${QV_MRUBY_DIR} was built without ${_qv_def}; run scripts/setup.sh.")
  endif()
endforeach()
if("MRB_USE_CXX_ABI" IN_LIST QV_MRUBY_DEFINES)
  # The headers declare the API extern "C" only without MRB_USE_CXX_ABI.
  message(FATAL_ERROR "${QV_MRUBY_DIR} was built with MRB_USE_CXX_ABI; expected C linkage.")
endif()

# The GC-stress build links the mruby that collects at every object allocation, but compiles
# against the plain prefix: MRB_GC_STRESS changes only mruby's own gc.c, so every other object
# is the test build's and comes from the compiler cache. The library's configuration must be
# the prefix's but for that one macro.
set(QV_MRUBY_LIBRARY "" CACHE FILEPATH
    "libmruby.a of another build of the same mruby configuration to link (empty: the prefix's)")
set(_qv_mruby_library "${QV_MRUBY_DIR}/lib/libmruby.a")
if(QV_MRUBY_LIBRARY)
  get_filename_component(_qv_mruby_library "${QV_MRUBY_LIBRARY}" ABSOLUTE)
  get_filename_component(_qv_lib_dir "${_qv_mruby_library}" DIRECTORY)
  if(NOT EXISTS "${_qv_mruby_library}" OR NOT EXISTS "${_qv_lib_dir}/mruby_defines.txt")
    message(FATAL_ERROR "QV_MRUBY_LIBRARY=${QV_MRUBY_LIBRARY} is not the libmruby.a of an mruby "
                        "prefix built by scripts/setup.sh.")
  endif()
  file(STRINGS "${_qv_lib_dir}/mruby_defines.txt" _qv_lib_defines REGEX "^MRB_[A-Z0-9_]+$")
  list(REMOVE_ITEM _qv_lib_defines MRB_GC_STRESS)
  if(NOT _qv_lib_defines STREQUAL QV_MRUBY_DEFINES)
    message(FATAL_ERROR "QV_MRUBY_LIBRARY=${QV_MRUBY_LIBRARY} was built with ${_qv_lib_defines}, "
                        "the headers of ${QV_MRUBY_DIR} with ${QV_MRUBY_DEFINES}.")
  endif()
endif()

if(NOT TARGET mruby::mruby)
  add_library(mruby::mruby STATIC IMPORTED GLOBAL)
  set_target_properties(mruby::mruby PROPERTIES
    IMPORTED_LOCATION "${_qv_mruby_library}"
    # The VM is compiled as C++ (raises are C++ exceptions): link with the C++ runtime.
    IMPORTED_LINK_INTERFACE_LANGUAGES "C;CXX"
    INTERFACE_INCLUDE_DIRECTORIES "${QV_MRUBY_DIR}/include"
    INTERFACE_COMPILE_DEFINITIONS "${QV_MRUBY_DEFINES}"
    INTERFACE_LINK_LIBRARIES m)
endif()

set(QV_MRBC "${QV_MRUBY_DIR}/bin/mrbc")
set(QV_MRUBY_SUITE "${QV_MRUBY_DIR}-suite")

# qv_mrbc(OUTPUT <out> SOURCE <in.rb>... [DEBUG] [CSYMBOL <name>])
#   Compiles the Ruby sources (relative to the current source dir) into one mruby image
#   <out> (relative to the current binary dir) with our mrbc, at build time.
#   DEBUG keeps file names and line numbers (mrbc -g).
#   CSYMBOL writes <out> as a C source defining `const uint8_t <name>[]` (mrbc -B).
#   The output is built when a target of the same directory lists it as a source or as a
#   DEPENDS of add_custom_target().
function(qv_mrbc)
  cmake_parse_arguments(ARG "DEBUG" "OUTPUT;CSYMBOL" "SOURCE" ${ARGN})
  if(NOT ARG_OUTPUT OR NOT ARG_SOURCE OR ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "usage: qv_mrbc(OUTPUT <out> SOURCE <in.rb>... [DEBUG] [CSYMBOL <name>])")
  endif()
  get_filename_component(out "${ARG_OUTPUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  set(sources)
  foreach(src IN LISTS ARG_SOURCE)
    get_filename_component(src "${src}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND sources "${src}")
  endforeach()
  set(options)
  if(ARG_DEBUG)
    list(APPEND options -g)
  endif()
  if(ARG_CSYMBOL)
    list(APPEND options "-B${ARG_CSYMBOL}")
  endif()
  get_filename_component(out_dir "${out}" DIRECTORY)
  file(RELATIVE_PATH out_rel "${PROJECT_BINARY_DIR}" "${out}")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${out_dir}"
    COMMAND "${QV_MRBC}" ${options} "-o${out}" ${sources}
    DEPENDS ${sources} "${QV_MRBC}"
    COMMENT "Compiling mruby image ${out_rel}"
    VERBATIM)
endfunction()

# qv_mruby_suite_images(<folder> <variable>)
#   Compiles every Ruby file of mruby's own test suite with our mrbc and line information
#   (mrbc -g) into <folder> (relative to the current binary dir), one image a file named by its
#   path in the suite ("test/t/array.rb" gives test_t_array.mrb), and sets <variable> to the
#   list of images.
function(qv_mruby_suite_images folder variable)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${QV_MRUBY_SUITE}/*.rb")
  if(NOT sources)
    message(FATAL_ERROR "${QV_MRUBY_SUITE} holds no Ruby files of mruby's test suite: run "
                        "scripts/setup.sh, which installs it beside the mruby prefix.")
  endif()
  set(images)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH name "${QV_MRUBY_SUITE}" "${source}")
    string(REGEX REPLACE "\\.rb$" "" name "${name}")
    string(REPLACE "/" "_" name "${name}")
    qv_mrbc(OUTPUT ${folder}/${name}.mrb SOURCE "${source}" DEBUG)
    list(APPEND images "${CMAKE_CURRENT_BINARY_DIR}/${folder}/${name}.mrb")
  endforeach()
  set(${variable} ${images} PARENT_SCOPE)
endfunction()
