#!/usr/bin/env bash
# Runs the fuzz targets of a built fuzz tree, as many at once as there are
# cores (FUZZ_JOBS to set another number), each for SECONDS on
# its own corpus (BUILD_DIR/fuzz/corpus/NAME, seeded with the target's seeds
# at every run and kept between runs).
#   fuzz/run.sh BUILD_DIR SECONDS [NAME...]   (default: every target)
# Each target's exit status is written to a file of its own
# (BUILD_DIR/fuzz/findings/NAME/status) by the shell that runs it, so no
# status is lost however the targets end. A target found a fault when it
# kept an input (crash-, leak-, timeout-, oom- in its findings folder) or its
# log holds a sanitizer report; its input and log stay in
# BUILD_DIR/fuzz/findings/NAME. A target that ended otherwise than cleanly
# with neither, or whose status cannot be read, is reported as such, not as
# a finding; so is a target whose findings folder is gone when the runner
# reads it. Every target is reported, whatever another one left behind.
# Exit status: 0 every target ended cleanly, 1 a target found a fault, 2 no
# finding but the runner or a target could not run to its end: bad arguments,
# a target that ended without a finding and without ending cleanly, a lost
# status or folder, or a failure of the runner itself.
set -euo pipefail
# A step of the runner that fails is no finding.
trap 'echo "fuzz: the runner stopped at its line $LINENO (exit $?)" >&2; exit 2' ERR

[[ $# -ge 2 ]] || { echo "usage: $0 BUILD_DIR SECONDS [NAME...]" >&2; exit 2; }
build=$1
seconds=$2
shift 2
# libFuzzer takes 0 as no time limit at all.
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: SECONDS must be a whole number of seconds from 1, not '$seconds'" >&2; exit 2; }
work=$build/fuzz
[[ -f $work/targets.txt ]] || { echo "fuzz: no targets in $work (build it first)" >&2; exit 2; }
if [[ $# -gt 0 ]]; then
  names=("$@")
else
  mapfile -t names <"$work/targets.txt"
fi
for name in "${names[@]}"; do
  [[ -x $build/bin/fuzz_$name ]] || { echo "fuzz: no target $name ($build/bin/fuzz_$name)" >&2; exit 2; }
done

# Runs one target and writes its exit status to its status file.
run_target() {
  local name=$1 findings=$2 corpus=$3 rc=0
  # An input running 10 s is a hang; the controller's heap is far smaller
  # than 2 GB (see fuzz_support.cpp), so that much resident memory is a fault.
  "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" >"$findings/log.txt" 2>&1 || rc=$?
  echo "$rc" >"$findings/status"
}

# One target a core: more at once would stretch each input's time, and the
# hang limit below would then report the machine's load as a fault.
slots=${FUZZ_JOBS:-$(nproc)}
[[ $slots =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: FUZZ_JOBS must be a number of targets at once from 1, not '$slots'" >&2; exit 2; }
for name in "${names[@]}"; do
  # Waiting for any one job only makes room: the statuses are in the files.
  while (( $(jobs -rp | wc -l) >= slots )); do wait -n || true; done
  corpus=$work/corpus/$name
  findings=$work/findings/$name
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  if [[ -d $work/seeds/$name ]]; then cp -R "$work/seeds/$name"/. "$corpus"/; fi
  run_target "$name" "$findings" "$corpus" &
done
wait || true

# A sanitizer's or libFuzzer's report of a fault in a log.
report_pattern='^(==[0-9]+== ?ERROR|SUMMARY: [A-Za-z]*(Sanitizer|libFuzzer)|fuzz check failed|.*:[0-9]+:[0-9]+: runtime error: )'

failed=0
lost=0
# Each probe of what a target left stands alone: a missing folder, status or
# log (or a binary one) leaves its answer empty and the report goes on.
for name in "${names[@]}"; do
  findings=$work/findings/$name
  log=$findings/log.txt
  if [[ ! -d $findings ]]; then
    lost=1
    echo "fuzz $name: its findings folder $findings is gone (removed while it ran):" \
      "no status, input or log to read"
    continue
  fi
  rc=$(cat "$findings/status" 2>/dev/null) || rc=""
  [[ $rc =~ ^[0-9]+$ ]] || rc=""
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" 2>/dev/null | tail -n 1) || runs=""
  kept=$(find "$findings" -maxdepth 1 -type f \
           \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) \
           -print -quit 2>/dev/null) || kept=""
  reported=$(grep -a -m 3 -E "$report_pattern" "$log" 2>/dev/null) || reported=""
  if [[ -n $kept || -n $reported ]]; then
    failed=1
    echo "fuzz $name: FINDING (exit ${rc:-unknown}); log and input in $findings (run the input again:"
    echo "  $build/bin/fuzz_$name $findings/<input>):"
    if [[ -n $reported ]]; then
      mapfile -t lines <<<"$reported"
      printf '  %s\n' "${lines[@]}"
    else
      tail -n 20 "$log" 2>/dev/null | sed 's/^/  /' || true
    fi
  elif [[ $rc == 0 ]]; then
    cov=$(grep -a -o 'cov: [0-9]*' "$log" 2>/dev/null | tail -n 1) || cov=""
    echo "fuzz $name: no finding in $seconds s (${runs:-?} inputs, ${cov:-cov: ?})"
    rm -rf "$findings"
  else
    lost=1
    if [[ -z $rc ]]; then
      echo "fuzz $name: its status was lost (no $findings/status); no input kept, no report in its log"
    else
      echo "fuzz $name: ended with exit $rc, but kept no input and its log holds no report;" \
        "log in $findings:"
    fi
    tail -n 5 "$log" 2>/dev/null | sed 's/^/  /' || true
  fi
done
if (( failed )); then exit 1; fi
if (( lost )); then exit 2; fi
exit 0
