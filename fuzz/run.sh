#!/usr/bin/env bash
# Runs the fuzz targets of a built fuzz tree, as many at once as there are
# cores (FUZZ_JOBS to set another number), each for SECONDS on
# its own corpus (BUILD_DIR/fuzz/corpus/NAME, seeded with the target's seeds
# at every run and kept between runs). Exits 1 when a target found a fault:
# its input and log stay in BUILD_DIR/fuzz/findings/NAME.
#   fuzz/run.sh BUILD_DIR SECONDS [NAME...]   (default: every target)
set -euo pipefail

[[ $# -ge 2 ]] || { echo "usage: $0 BUILD_DIR SECONDS [NAME...]" >&2; exit 2; }
build=$1
seconds=$2
shift 2
work=$build/fuzz
[[ -f $work/targets.txt ]] || { echo "fuzz: no targets in $work (build it first)" >&2; exit 2; }
if [[ $# -gt 0 ]]; then
  names=("$@")
else
  mapfile -t names <"$work/targets.txt"
fi

# One target a core: more at once would stretch each input's time, and the
# hang limit below would then report the machine's load as a fault.
slots=${FUZZ_JOBS:-$(nproc)}
pids=()
for name in "${names[@]}"; do
  while (( $(jobs -rp | wc -l) >= slots )); do wait -n || true; done
  bin=$build/bin/fuzz_$name
  [[ -x $bin ]] || { echo "fuzz: no target $name ($bin)" >&2; exit 2; }
  corpus=$work/corpus/$name
  findings=$work/findings/$name
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  if [[ -d $work/seeds/$name ]]; then cp "$work/seeds/$name"/* "$corpus"/; fi
  # An input running 10 s is a hang; the controller's heap is far smaller
  # than 2 GB (see fuzz_support.cpp), so that much resident memory is a fault.
  "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" >"$findings/log.txt" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!names[@]}"; do
  name=${names[$i]}
  findings=$work/findings/$name
  rc=0
  wait "${pids[$i]}" || rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$findings/log.txt" | tail -n 1)
  if [[ $rc -eq 0 ]]; then
    cov=$(grep -o 'cov: [0-9]*' "$findings/log.txt" | tail -n 1 || true)
    echo "fuzz $name: no finding in $seconds s (${runs:-?} inputs, ${cov:-cov: ?})"
    rm -rf "$findings"
  else
    failed=1
    echo "fuzz $name: FINDING (exit $rc); log and input in $findings (run the input again:"
    echo "  $build/bin/fuzz_$name $findings/<input>):"
    grep -m 3 -E '^(==[0-9]+== ?ERROR|SUMMARY|fuzz check failed|.*runtime error)' \
      "$findings/log.txt" | sed 's/^/  /' || tail -n 20 "$findings/log.txt" | sed 's/^/  /'
  fi
done
exit $failed
