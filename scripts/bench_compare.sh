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
# BENCH_CPU (a CPU list as taskset takes it, e.g. 2) runs the benchmark programs of both sides
# on those CPUs only, so that neither side moves between cores or shares one with the builds;
# unset, they run wherever the scheduler puts them.
set -euo pipefail

if (( $# < 2 )); then
  echo "usage: scripts/bench_compare.sh <release tree> <ref commit> [rounds]" >&2
  exit 2
fi
here_tree=$1
ref=$2
rounds=${3:-5}
slower=${BENCH_COMPARE_SLOWER:-10}
jobs=${JOBS:-$(nproc)}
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
ref_dir=$root/build/bench-ref/${commit:0:12}
ref_src=$ref_dir/src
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
  >/dev/null

# The programs both trees have, by name.
programs=()
for program in "$here_tree"/bin/*_bench; do
  name=$(basename "$program")
  if [[ -x $ref_src/build/release/bin/$name ]]; then
    programs+=("$name")
  else
    echo "bench_compare: $name has no counterpart in ${commit:0:12}" >&2
  fi
done

# Each run's figures as "<side>\t<figure>\t<microseconds>" lines.
samples=$(mktemp)
trap 'rm -f "$samples"' EXIT
run_side() {
  local side=$1 bin=$2 name line figure value unit
  while IFS= read -r line; do
    [[ $line =~ ^([^:]+):\ ([0-9.]+)\ (us|ns)\ \( ]] || continue
    figure=${BASH_REMATCH[1]} value=${BASH_REMATCH[2]} unit=${BASH_REMATCH[3]}
    [[ $unit == ns ]] && value=$(awk -v v="$value" 'BEGIN { printf "%.6f", v / 1000 }')
    printf '%s\t%s\t%s\n' "$side" "$figure" "$value" >>"$samples"
  done < <("${pin[@]}" "$bin" 2>/dev/null || true)
}
if [[ -n $cpu ]]; then echo "bench_compare: the benchmarks run on CPU $cpu" >&2; fi
for (( round = 1; round <= rounds; round++ )); do
  echo "bench_compare: round $round of $rounds" >&2
  for name in "${programs[@]}"; do
    if (( round % 2 )); then
      run_side here "$here_tree/bin/$name"
      run_side ref "$ref_src/build/release/bin/$name"
    else
      run_side ref "$ref_src/build/release/bin/$name"
      run_side here "$here_tree/bin/$name"
    fi
  done
done

# Medians, ratios and the verdict.
awk -F '\t' -v slower="$slower" -v ref="${commit:0:12}" '
  { n = ++count[$1, $2]; value[$1, $2, n] = $3; if (!($2 in seen)) { seen[$2] = 1; order[++figures] = $2 } }
  function median(side, figure,   n, i, j, t, v) {
    n = count[side, figure]
    for (i = 1; i <= n; i++) v[i] = value[side, figure, i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  END {
    printf "%-62s %12s %12s %7s\n", "figure (medians, us)", "this tree", ref, "ratio"
    flagged = 0
    for (k = 1; k <= figures; k++) {
      f = order[k]
      if (!count["here", f] || !count["ref", f]) { printf "%-62s only in %s\n", f, count["here", f] ? "this tree" : ref; continue }
      h = median("here", f); r = median("ref", f)
      ratio = r > 0 ? h / r : 0
      mark = ratio > 1 + slower / 100 ? "  ** SLOWER **" : ""
      if (mark != "") flagged = 1
      printf "%-62s %12.3f %12.3f %7.3f%s\n", f, h, r, ratio, mark
    }
    if (flagged) { printf "bench_compare: a figure is more than %s%% slower than at %s\n", slower, ref; exit 1 }
  }' "$samples"
