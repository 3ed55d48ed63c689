#!/usr/bin/env bash
# demo.sh - runs the demo's power-ons on the demo screen data of a build tree.
#
#   scripts/demo.sh [--if-changed] [--date YYYY-MM-DD] BUILD_DIR OUT_DIR [RUN...]
#
# RUN names a group of power-ons (every group when none is named):
#   main      the first power-on initialises the battery-backed section, the
#             second runs the demo's tour with the start-up trace on (OUT_DIR)
#   script    the mruby start-up script writing a CSV file to drive A: (script)
#   debug     MAIN's Ruby switch under the debugger, QVDEBUG.TXT on drive B: (debug)
#   param     CNC parameters read by a start-up script (param)
#   program   an NC program written and read back (program)
#   tool      the tools, tool life groups and data server (tool)
#   folders   the FOLDERS group: alarms, program directory, folder browser (folders)
#   history   the message history of HIST, its export to drive B: and the log
#             found again after a power cycle (history, history2)
# Each quvane-sim run checks its scenario's expectations; the first that fails
# stops the script with quvane-sim's status.
#
# --if-changed runs nothing when OUT_DIR holds the pictures of an earlier run of
# every group and neither the build's programs, libraries and container nor the
# demo's machine files and scenarios (nor --date) changed since. What they were
# is kept as a digest of their contents taken before that run, so a file changed
# while it ran is seen, whatever the times of the files.
#
# --date runs the groups with the controller's clock on another day: copies of
# the demo's machine files and scenarios (in OUT_DIR/demo-YYYY-MM-DD) have each
# epoch moved to that day at the same time of day, and every date their
# scenarios expect ("2026/12/14") moved with it, so that each shown or
# exported date is checked on that day (from 1970-01-01 to 2106-02-06: the
# message logs keep their times in 32 bits).
set -euo pipefail

if_changed=false
on_date=""
while [[ ${1:-} == --* ]]; do
  case $1 in
    --if-changed) if_changed=true; shift ;;
    --date)
      [[ ${2:-} =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] || { echo "demo.sh: --date takes YYYY-MM-DD" >&2; exit 2; }
      on_date=$2
      shift 2
      ;;
    *) break ;;
  esac
done
if [[ $# -lt 2 ]]; then
  echo "usage: scripts/demo.sh [--if-changed] [--date YYYY-MM-DD] BUILD_DIR OUT_DIR [RUN...]" >&2
  exit 2
fi
build=$1
out=$2
shift 2
runs=("$@")
all_runs=(main script debug param program tool folders history)
[[ ${#runs[@]} -gt 0 ]] || runs=("${all_runs[@]}")

demo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../examples/demo" && pwd)
sim=$build/bin/quvane-sim
data=$build/examples/demo/QVF0QVDT.MEM
stamp=$out/.demo-done
for file in "$sim" "$data"; do
  if [[ ! -f $file ]]; then
    echo "demo.sh: $file is missing: build $build first" >&2
    exit 2
  fi
done

# Where the pictures are, said at the end of every run of all groups.
pictures() {
  local count
  count=$(find "$out" -name '*.png' | wc -l)
  echo "demo: $count pictures in $out and its folders (README.md lists them; console.txt" \
    "beside each holds the runtime's text console)"
}

# A digest of the names and contents of every file the pictures come from, and of --date.
inputs_digest() {
  {
    echo "date: $on_date"
    find "$sim" "$data" "$build/lib" "$demo" "${BASH_SOURCE[0]}" \( -type f -o -type l \) -print0 |
      LC_ALL=C sort -z | xargs -0 sha256sum
  } | sha256sum | cut -d ' ' -f 1
}

digest=""
if [[ ${#runs[@]} -eq ${#all_runs[@]} ]]; then
  digest=$(inputs_digest)
  if $if_changed && [[ -f $stamp && $(<"$stamp") == "$digest" ]]; then
    echo "demo: nothing changed since the last run"
    pictures
    exit 0
  fi
fi
rm -f "$stamp"
mkdir -p "$out"

# The demo's machine files and scenarios moved to the day of --date.
if [[ -n $on_date ]]; then
  day=$(date -u -d "$on_date" +%s) || exit 2
  epoch=$(sed -n 's/^epoch: *\([0-9]*\).*/\1/p' "$demo/machine.yaml")
  from=$(date -u -d "@$epoch" +%Y/%m/%d)
  to=$(date -u -d "@$day" +%Y/%m/%d)
  moved=$out/demo-$on_date
  rm -rf "$moved" && mkdir -p "$moved"
  for file in "$demo"/*.yaml; do
    at=$(sed -n 's/^epoch: *\([0-9]*\).*/\1/p' "$file")
    sed -e "s|^epoch: *[0-9]*.*|epoch: $((day + ${at:-0} % 86400))|" -e "s|$from|$to|g" \
      "$file" >"$moved/$(basename "$file")"
  done
  cp "$demo/QVDEBUG.TXT" "$moved/"
  demo=$moved
fi

# run_sim MACHINE SCENARIO OUT [options...]
run_sim() {
  local machine=$1 scenario=$2 dir=$3
  shift 3
  echo "quvane-sim --machine $machine --scenario $scenario --out $dir $*"
  "$sim" --data "$data" --machine "$demo/$machine" --scenario "$demo/$scenario" --out "$dir" "$@"
}

for run in "${runs[@]}"; do
  case $run in
    main)
      rm -f "$out/sram.bin"
      run_sim machine.yaml first_power_on.yaml "$out/first" --sram "$out/sram.bin"
      run_sim machine.yaml scenario.yaml "$out" --sram "$out/sram.bin"
      ;;
    script)
      rm -rf "$out/drive_a" && mkdir -p "$out/drive_a"
      run_sim script_machine.yaml script_power_on.yaml "$out/script" --drive-a "$out/drive_a"
      ;;
    debug)
      rm -rf "$out/drive_b" && mkdir -p "$out/drive_b"
      cp "$demo/QVDEBUG.TXT" "$out/drive_b/"
      run_sim debug_machine.yaml debug_session.yaml "$out/debug" --drive-b "$out/drive_b"
      ;;
    param | program | tool | folders)
      run_sim "${run}_machine.yaml" "${run}_power_on.yaml" "$out/$run"
      ;;
    history)
      rm -rf "$out/drive_b_hist" "$out/history_sram.bin" && mkdir -p "$out/drive_b_hist"
      for pass in history_power_on:history history_power_on2:history2; do
        run_sim history_machine.yaml "${pass%%:*}.yaml" "$out/${pass##*:}" \
          --sram "$out/history_sram.bin" --drive-b "$out/drive_b_hist"
      done
      ;;
    *)
      echo "demo.sh: unknown run \"$run\" (${all_runs[*]})" >&2
      exit 2
      ;;
  esac
done

if [[ ${#runs[@]} -eq ${#all_runs[@]} ]]; then
  echo "$digest" >"$stamp"
  pictures
fi
