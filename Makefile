# QUVANE build wrapper.
#   make demo   set-up, release build in build/release, run the demo's scenarios into out/demo
#   make test   set-up, sanitizer build in build/test, run every test with ctest
#   make build  set-up and build build/test without running the tests
#   make bench  release build of bench/ and a run of every benchmark (figures in
#               microseconds of CPU time, one a line, each with its ratio to a floor
#               measured in the same run); fails when a ratio grows past its limit in
#               bench/ratio_limits.txt; BENCH_CPU=<cpu list> runs them on those CPUs only
#   make bench-compare REF=<commit>  the benchmarks of this tree and of another commit (built in
#               build/bench-ref/), run alternately BENCH_ROUNDS times (default 5); prints each
#               figure's medians and their ratio, and fails on a figure more than 10 % slower;
#               BENCH_CPU=<cpu list> runs both sides' benchmarks on those CPUs only
#   make fuzz   set-up, clang libFuzzer build in build/fuzz, linked with the mruby built with
#               the sanitizers (scripts/setup.sh --sanitized), run every fuzz target for
#               FUZZ_SECONDS (default 10) each, one a core (FUZZ_JOBS); FUZZ_TARGETS=name... picks some
#   make gcstress  set-up, sanitizer build in build/gcstress linked with the mruby that collects
#               at every object allocation (scripts/setup.sh --gc-stress), and a run of the
#               tests that run scripts on it (GCSTRESS_TESTS): a value the runtime holds where
#               the collector cannot see it is freed at once and its next use reported
#   make sweep  set-up, the sanitizer build and the record field sweep at full density (every
#               line of every member; make test takes each kind of field once)
#   make clean  remove build/ and out/
# Each run calls scripts/setup.sh (quick when nothing is missing) and reconfigures a tree only
# when it is new or its options changed; CMake itself notices edited CMakeLists.

SHELL := /bin/bash
.SHELLFLAGS := -euo pipefail -c
.DEFAULT_GOAL := build

JOBS ?= $(shell nproc)
MRUBY_DIR_FILE := build/.mruby-dir
MRUBY_FUZZ_DIR_FILE := build/.mruby-fuzz-dir

RELEASE_DIR := build/release
RELEASE_OPTIONS := -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=OFF -DQV_TESTS=OFF
TEST_DIR := build/test
# -O1 keeps the sanitized tests quick while the stacks stay readable.
TEST_OPTIONS := -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_TESTS=ON \
  "-DCMAKE_C_FLAGS_DEBUG=-g -O1" "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1"

FUZZ_DIR := build/fuzz
FUZZ_OPTIONS := -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DQV_SANITIZE=ON -DQV_TESTS=OFF -DQV_FUZZ=ON \
  "-DCMAKE_C_FLAGS_DEBUG=-g -O1" "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1"
FUZZ_SECONDS ?= 10
FUZZ_TARGETS ?=

MRUBY_GCSTRESS_DIR_FILE := build/.mruby-gcstress-dir
GCSTRESS_DIR := build/gcstress
# The programs that run scripts: the runners and the error path, the debugger and its watch
# expressions, the script modules, and the demo's script and debugger scenarios on the
# runtime as it ships. Only these are built.
GCSTRESS_TARGETS := mruby_runner_test mruby_debugger_test wrp_modules_test \
  script_scenario_test debug_scenario_test
GCSTRESS_TESTS := ^($(subst $(eval) ,|,$(strip $(GCSTRESS_TARGETS))))$$
# Left out there: the cases that fill the interpreter to its cap with small objects, where a
# collection at every allocation costs minutes (the square of the objects alive), and the
# walks that run snippets once for every request for memory they make (a collection at each
# of those requests is what they try already).
GCSTRESS_SKIP := MrubyRunner.ScriptPastItsMemoryCapEndsAsOutOfMemory \
  MrubyRunner.MethodsGiveBackTheirBlocksWhenTheirResultCannotBeMade \
  MrubyRunner.SnippetsPrintTheSameWhereverMemoryIsRefused \
  MrubyRunner.ExceptionSetAsideWhileTheErrorPathRunsRubyStaysAlive \
  MrubyDebugger.WatchesAtTheMemoryCapLeaveThePendingExceptionAlive

# The inner build runs its own make with -j; keep our make's job server out of it.
CMAKE_BUILD := env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL cmake --build

# $(call configure,<build dir>,<options>[,<mruby prefix file>]): runs cmake when the tree has no
# cache yet or was configured with other options (the mruby prefix included); the prefix is the
# plain one unless a file naming another is given.
define configure
	@options=($(2) "-DQV_MRUBY_DIR=$$(cat $(or $(3),$(MRUBY_DIR_FILE)))"); \
	if [[ ! -f $(1)/CMakeCache.txt || "$$(cat $(1)/.qv-options 2>/dev/null)" != "$${options[*]}" ]]; then \
	  rm -f $(1)/.qv-options; \
	  cmake -S . -B $(1) "$${options[@]}"; \
	  printf '%s\n' "$${options[*]}" > $(1)/.qv-options; \
	fi
endef

# $(call mruby_prefix,<setup option>,<prefix file>): runs scripts/setup.sh and keeps the prefix it
# prints in the file (rewritten only when it changed).
define mruby_prefix
	@mkdir -p build
	@dir=$$(scripts/setup.sh $(1) | tail -n 1); \
	if [[ -z $$dir || ! -f $$dir/lib/libmruby.a ]]; then \
	  echo "make: scripts/setup.sh did not give an mruby prefix" >&2; exit 1; \
	fi; \
	if [[ "$$(cat $(2) 2>/dev/null)" != "$$dir" ]]; then \
	  printf '%s\n' "$$dir" > $(2); \
	fi
endef

.PHONY: setup setup-fuzz setup-gcstress demo release test sweep build bench bench-compare fuzz fuzz-build gcstress clean

setup:
	$(call mruby_prefix,,$(MRUBY_DIR_FILE))

# The fuzz build links the mruby built with the sanitizers.
setup-fuzz:
	$(call mruby_prefix,--sanitized,$(MRUBY_FUZZ_DIR_FILE))

# The GC-stress build links the mruby that collects at every object allocation.
setup-gcstress:
	$(call mruby_prefix,--gc-stress,$(MRUBY_GCSTRESS_DIR_FILE))

release: setup
	$(call configure,$(RELEASE_DIR),$(RELEASE_OPTIONS))
	@$(CMAKE_BUILD) $(RELEASE_DIR) -j $(JOBS)

# The demo's power-ons on the demo screen data (scripts/demo.sh lists them):
# the tour of MAIN and SETUP into out/demo, then the start-up scripts, the
# debugger, the CNC data, the FOLDERS group and the message history, each into
# a folder of out/demo. Run again with nothing changed, it only checks.
demo: release
	@scripts/demo.sh --if-changed $(RELEASE_DIR) out/demo

bench: release
	@$(CMAKE_BUILD) $(RELEASE_DIR) --target qv_bench -j $(JOBS)
	@pin=(); if [[ -n "$(BENCH_CPU)" ]]; then pin=(taskset -c "$(BENCH_CPU)"); fi; \
	past=0; for program in $(RELEASE_DIR)/bin/*_bench; do \
	  status=0; "$${pin[@]}" "$$program" || status=$$?; \
	  if (( status == 2 )); then past=1; elif (( status != 0 )); then exit "$$status"; fi; \
	done; \
	if (( past )); then echo "make bench: a figure grew past its limit in bench/ratio_limits.txt" >&2; exit 1; fi

# The benchmarks of this tree against those of the commit REF, side by side.
BENCH_ROUNDS ?= 5
bench-compare: release
	@if [[ -z "$(REF)" ]]; then echo "make bench-compare: name the commit to compare with, REF=<commit>" >&2; exit 2; fi
	@JOBS=$(JOBS) scripts/bench_compare.sh $(RELEASE_DIR) "$(REF)" $(BENCH_ROUNDS)

build: setup
	$(call configure,$(TEST_DIR),$(TEST_OPTIONS))
	@$(CMAKE_BUILD) $(TEST_DIR) -j $(JOBS)

test: build
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)

sweep: build
	QV_SWEEP_FULL=1 ctest --test-dir $(TEST_DIR) -R '^record_sweep_test' --output-on-failure -j $(JOBS)

fuzz-build: setup-fuzz
	$(call configure,$(FUZZ_DIR),$(FUZZ_OPTIONS),$(MRUBY_FUZZ_DIR_FILE))
	@$(CMAKE_BUILD) $(FUZZ_DIR) --target qv_fuzz -j $(JOBS)

fuzz: fuzz-build
	fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Compiled against the plain mruby's headers (the objects are the test build's, from the
# compiler cache), linked with the GC-stress libmruby.a.
gcstress: setup setup-gcstress
	$(call configure,$(GCSTRESS_DIR),$(TEST_OPTIONS) "-DQV_MRUBY_LIBRARY=$$(cat $(MRUBY_GCSTRESS_DIR_FILE))/lib/libmruby.a")
	@$(CMAKE_BUILD) $(GCSTRESS_DIR) --target $(GCSTRESS_TARGETS) -j $(JOBS)
	GTEST_FILTER='-$(subst $(eval) ,:,$(strip $(GCSTRESS_SKIP)))' \
	  ctest --test-dir $(GCSTRESS_DIR) -R '$(GCSTRESS_TESTS)' --output-on-failure -j $(JOBS)

clean:
	rm -rf build out
