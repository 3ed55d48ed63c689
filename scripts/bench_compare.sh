#!/usr/bin/env bash
# bench_compare.sh - times this tree's benchmarks against another commit's, side by side.
#
#   scripts/bench_compare.sh <this release tree> <ref commit> [rounds]
#
# Checks the reference commit out into build/bench-ref/<commit>/src (a detached git worktree),
# builds its release tree and benchmarks there with its own set-up, then runs both sets of
# benchmark programs alternately, <rounds> times (default 5), the order swapped every round so
# that a change of the machine's load falls on both. For each figure both print it gives the
# median of each side and their ratio (this tree over the reference); a figure more than
# BENCH_COMPARE_SLOWER (default 10) per cent slower is flagged and the script exits with 1.
# Figures only one side prints are listed apart. Times come from the figures' own values
# (microseconds or nanoseconds of CPU time), not from their ratios to the floor.
# A benchmark program that crashes or ends with another status than 0 or 2 (2: a figure past
# its ratio limit, make bench's verdict), one that prints no figure, and a figure that a side
# printed in some rounds and not in others stop the comparison with exit 2, naming the
# program (and the figure); its error output is kept in build/bench-ref/<commit>/errors/.
# BENCH_CPU (a CPU list as taskset takes it, e.g. 2) runs the benchmark programs of both sides
# on those CPUs only, so that neither side moves between cores or shares one with the builds;
# unset, they run wherever the scheduler puts them.
set -euo pipefail

# run_side SIDE PROGRAM LABEL: runs the benchmark program once and appends its figures to
# $samples as "<side>\t<program>\t<figure>\t<microseconds>" lines; its error output goes
# to $errors/<side>-<program>.txt.
run_side() {
  local side=$1 bin=$2 label=$3 name out err status=0 line figure value unit count=0
  name=$(basename "$bin")
  out=$errors/$side-$name.out
  err=$errors/$side-$name.txt
  "${pin[@]}" "$bin" >"$out" 2>"$err" || status=$?
  if (( status != 0 && status != 2 )); then
    local how="ended with exit $status"
    if (( status > 128 )); then how="was killed by signal $((status - 128))"; fi
    echo "bench_compare: $name of $label $how; its error output, $err, ends:" >&2
    tail -n 10 "$err" | sed 's/^/  /' >&2
    exit 2
  fi
  while IFS= read -r line; do
    [[ $line =~ ^([^:]+):\ ([0-9.]+)\ (us|ns)\ \( ]] || continue
    figure=${BASH_REMATCH[1]} value=${BASH_REMATCH[2]} unit=${BASH_REMATCH[3]}
    [[ $unit == ns ]] && value=$(awk -v v="$value" 'BEGIN { printf "%.6f", v / 1000 }')
    printf '%s\t%s\t%s\t%s\n' "$side" "$name" "$figure" "$value" >>"$samples"
    count=$((count + 1))
  done <"$out"
  if (( count == 0 )); then
    echo "bench_compare: $name of $label printed no figure (exit $status); its error output is" \
      "in $err" >&2
    exit 2
  fi
}

# compare HERE_BIN REF_BIN ROUNDS REF_LABEL: runs the benchmark programs both folders have,
# alternately, ROUNDS times, and prints the medians, their ratios and the verdict.
compare() {
  local here_bin=$1 ref_bin=$2 rounds=$3 ref_label=$4 program name round
  local programs=()
  for program in "$here_bin"/*_bench; do
    name=$(basename "$program")
    if [[ -x $ref_bin/$name ]]; then
      programs+=("$name")
    else
      echo "bench_compare: $name has no counterpart in $ref_label" >&2
    fi
  done

  samples=$(mktemp)
  trap 'rm -f "$samples"' EXIT
  if [[ -n $cpu ]]; then echo "bench_compare: the benchmarks run on CPU $cpu" >&2; fi
  for (( round = 1; round <= rounds; round++ )); do
    echo "bench_compare: round $round of $rounds" >&2
    for name in "${programs[@]}"; do
      if (( round % 2 )); then
        run_side here "$here_bin/$name" "this tree"
        run_side ref "$ref_bin/$name" "$ref_label"
      else
        run_side ref "$ref_bin/$name" "$ref_label"
        run_side here "$here_bin/$name" "this tree"
      fi
    done
  done

  # Medians, ratios and the verdict; a figure missing from some rounds of a side is exit 2.
  awk -F '\t' -v slower="$slower" -v ref="$ref_label" -v rounds="$rounds" '
    {
      key = $2 SUBSEP $3; n = ++count[$1, key]; value[$1, key, n] = $4
      if (!(key in seen)) { seen[key] = 1; order[++figures] = key; program[key] = $2; figure[key] = $3 }
    }
    function median(side, figure,   n, i, j, t, v) {
      n = count[side, figure]
      for (i = 1; i <= n; i++) v[i] = value[side, figure, i]
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    END {
      printf "%-62s %12s %12s %7s\n", "figure (medians, us)", "this tree", ref, "ratio"
      flagged = 0; lost = 0
      for (k = 1; k <= figures; k++) {
        f = order[k]
        for (s = 1; s <= 2; s++) {
          side = s == 1 ? "here" : "ref"
          if (count[side, f] && count[side, f] != rounds) {
            printf "bench_compare: %s of %s printed \"%s\" in %d of %d rounds\n", program[f],
              side == "here" ? "this tree" : ref, figure[f], count[side, f], rounds > "/dev/stderr"
            lost = 1
          }
        }
        if (!count["here", f] || !count["ref", f]) { printf "%-62s only in %s\n", figure[f], count["here", f] ? "this tree" : ref; continue }
        h = median("here", f); r = median("ref", f)
        ratio = r > 0 ? h / r : 0
        mark = ratio > 1 + slower / 100 ? "  ** SLOWER **" : ""
        if (mark != "") flagged = 1
        printf "%-62s %12.3f %12.3f %7.3f%s\n", figure[f], h, r, ratio, mark
      }
      if (lost) exit 2
      if (flagged) { printf "bench_compare: a figure is more than %s%% slower than at %s\n", slower, ref; exit 1 }
    }' "$samples"
}

main() {
  if (( $# < 2 )); then
    echo "usage: scripts/bench_compare.sh <release tree> <ref commit> [rounds]" >&2
    exit 2
  fi
  local here_tree=$1 ref=$2 rounds=${3:-5} jobs=${JOBS:-$(nproc)} root commit
  slower=${BENCH_COMPARE_SLOWER:-10}
  cpu=${BENCH_CPU:-}
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

  if ! [[ $rounds =~ ^[1-9][0-9]*$ ]]; then
    echo "bench_compare: rounds must be a positive number, not '$rounds'" >&2
    exit 2
  fi
  pin=()
  if [[ -n $cpu ]]; then
    if ! taskset -c "$cpu" true 2>/dev/null; then
      echo "bench_compare: BENCH_CPU='$cpu' is no CPU list this machine can run on" >&2
      exit 2
    fi
    pin=(taskset -c "$cpu")
  fi
  commit=$(git -C "$root" rev-parse --verify --quiet "$ref^{commit}") || {
    echo "bench_compare: '$ref' names no commit of this repository" >&2
    exit 2
  }

  # The reference tree: its own checkout, set-up and release build, kept for later comparisons.
  local ref_dir=$root/build/bench-ref/${commit:0:12}
  local ref_src=$ref_dir/src
  if [[ ! -e $ref_src/.git ]]; then
    mkdir -p "$ref_dir"
    git -C "$root" worktree add --detach --force "$ref_src" "$commit" >/dev/null
  fi
  echo "bench_compare: building the benchmarks of ${commit:0:12} in $ref_src" >&2
  make -C "$ref_src" --no-print-directory release JOBS="$jobs" >"$ref_dir/build.log" 2>&1 || {
    echo "bench_compare: the reference build failed; see $ref_dir/build.log" >&2
    exit 1
  }
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL cmake --build "$ref_src/build/release" --target qv_bench \
    -j "$jobs" >>"$ref_dir/build.log" 2>&1 || {
    echo "bench_compare: the reference benchmarks did not build; see $ref_dir/build.log" >&2
    exit 1
  }
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL cmake --build "$here_tree" --target qv_bench -j "$jobs" \
    >"$ref_dir/build-here.log" 2>&1 || {
    echo "bench_compare: this tree's benchmarks did not build; see $ref_dir/build-here.log" >&2
    exit 1
  }
  errors=$ref_dir/errors
  rm -rf "$errors"
  mkdir -p "$errors"
  compare "$here_tree/bin" "$ref_src/build/release/bin" "$rounds" "${commit:0:12}"
}

# Sourced (by its test), it only defines its functions; compare reads the settings below.
slower=10
cpu=""
pin=()
errors=""
samples=""
if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  main "$@"
fi
