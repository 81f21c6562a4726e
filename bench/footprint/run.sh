#!/usr/bin/env bash
# Memory of the running system after typing, beside its peers'. Builds the programs and the
# staged root in an optimised tree, starts the input-method server from the staged root in a
# scratch HOME and runtime folder (it starts its companions as at log-in), types a set of
# distinct phrases into it as one application (kep-imk-client), and prints the RSS of each
# program of the system a second after the typing, and its RSS and PSS (/proc/PID/smaps_rollup)
# once every program has been at rest for a while (the programs give back memory a few seconds
# after their last request), with their totals. Then, where they are installed, fcitx5 with its
# own pinyin and ibus-rime are started in private sessions (bench/ibus/session.sh), typed the
# same phrases by the key-latency clients, and measured the same way.
#   bench/footprint/run.sh [BUILD_DIR] [--no-build] [--phrases=N] [--rest=S] [--mappings=N]
# BUILD_DIR defaults to build-footprint-bench/; JOBS sets the build's parallelism (default:
# nproc); --no-build measures the tree as it stands (another staged root copied in to compare
# with, say). --phrases: how many phrases are typed (even, default 120); --rest: the seconds without
# CPU use that count as at rest (default 10: longer than the programs wait before giving memory
# back after their last request); --mappings=N also lists each of the system's programs' N
# largest mappings (by RSS: file, [heap], [anon], [stack]), which shows what a program holds.
# Run by hand only.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-footprint-bench
phrases=120
rest=10
mappings=0
build_first=1
for arg in "$@"; do
  case $arg in
    --phrases=*) phrases=${arg#--phrases=} ;;
    --no-build) build_first=0 ;;
    --rest=*) rest=${arg#--rest=} ;;
    --mappings=*) mappings=${arg#--mappings=} ;;
    -*) echo "run.sh: unknown option $arg" >&2; exit 2 ;;
    *) build=$arg ;;
  esac
done
[[ $phrases =~ ^[0-9]+$ && $phrases -ge 2 && $((phrases % 2)) -eq 0 ]] || {
  echo "run.sh: --phrases takes an even number of 2 or more" >&2; exit 2; }
[[ $mappings =~ ^[0-9]+$ ]] || { echo "run.sh: --mappings takes a number" >&2; exit 2; }
[[ $rest =~ ^[0-9]+$ && $rest -ge 1 ]] || { echo "run.sh: --rest takes a number of seconds, 1 or more" >&2; exit 2; }
build=$(realpath -m "$build")

source bench/ibus/session.sh
if [[ $build_first -eq 1 ]]; then
  bench_tools run.sh cmake ninja pkg-config
  targets=(footprint_phrases)
  target_list=$( [[ -f $build/build.ninja ]] && cmake --build "$build" --target help || true)
  for client in ibus_key_latency fcitx5_key_latency; do
    if [[ -z $target_list ]] || grep -q "^$client:" <<<"$target_list"; then targets+=("$client"); fi
  done
  bench_build "$build" kep-imk-client "${targets[@]}"
  [[ $has_subject -eq 1 ]] || { echo "run.sh: $build has no kep-imk-client" >&2; exit 1; }
fi
for program in footprint_phrases kep-imk-client; do
  [[ -x $build/bin/$program ]] || { echo "run.sh: $build/bin/$program is missing; build without --no-build" >&2; exit 1; }
done
script=$("$build/bin/footprint_phrases" "$phrases")

# --- Measuring ---------------------------------------------------------------------------------

# The CPU time (ticks) the processes PID... have used so far.
cpu_ticks() {
  local pid fields total=0
  for pid in "$@"; do
    { read -r -a fields <"/proc/$pid/stat"; } 2>/dev/null || continue
    # utime and stime; the name (field 2) holds no space in the programs measured here.
    total=$((total + fields[13] + fields[14]))
  done
  echo "$total"
}

# settle SECONDS PID...: waits until the processes have used no CPU for SECONDS (at most a
# minute more).
settle() {
  local last now still=0 needed=$(($1 * 5))
  shift
  last=$(cpu_ticks "$@")
  for _ in $(seq $((needed + 300))); do
    sleep 0.2
    now=$(cpu_ticks "$@")
    if [[ $now == "$last" ]]; then still=$((still + 1)); else still=0; fi
    last=$now
    [[ $still -ge $needed ]] && return 0
  done
}

kb_field() { awk -v key="$1" '$1 == key ":" { print $2; found = 1 } END { if (!found) print 0 }' "$2" 2>/dev/null; }

mb() { awk -v kb="$1" 'BEGIN { printf "%.1f", kb / 1024 }'; }

# Each process's RSS a second after the typing (typed[PID], kB): what it holds while keys come,
# beside what it holds at rest.
declare -A typed
note_typed() {
  local pid
  settle 1 "$@"
  for pid in "$@"; do typed[$pid]=$(kb_field VmRSS "/proc/$pid/status"); done
}

total_typed=0
total_rss=0
total_pss=0
# row NAME PID: one process's line; adds it to the totals.
row() {
  local rss pss
  rss=$(kb_field VmRSS "/proc/$2/status")
  pss=$(kb_field Pss "/proc/$2/smaps_rollup")
  total_typed=$((total_typed + ${typed[$2]:-0}))
  total_rss=$((total_rss + rss))
  total_pss=$((total_pss + pss))
  printf '  %-28s %8d %12s %9s %9s\n' "$1" "$2" "$(mb "${typed[$2]:-0}")" "$(mb "$rss")" "$(mb "$pss")"
}
header() {
  printf '%s\n  %-28s %8s %12s %9s %9s\n' "$1" program pid "RSS typing" "RSS MB" "PSS MB"
  printf '  %-28s %8s %12s %9s %9s\n' "" "" "(MB, 1 s on)" "(at rest)" "(at rest)"
}
total_row() {
  printf '  %-28s %8s %12s %9s %9s\n' "$1" "" "$(mb "$total_typed")" "$(mb "$total_rss")" "$(mb "$total_pss")"
}

# mappings_of PID: the process's largest mappings by RSS, files by name (kB: RSS, PSS, anonymous).
mappings_of() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / { name = NF >= 6 ? $6 : "[anon]"; for (i = 7; i <= NF; i++) name = name " " $i;
                                  sub(/.*\//, "", name); next }
       $1 == "Rss:" { rss[name] += $2 } $1 == "Pss:" { pss[name] += $2 } $1 == "Anonymous:" { anon[name] += $2 }
       END { for (n in rss) printf "      %7d %7d %7d  %s\n", rss[n], pss[n], anon[n], n }' "/proc/$1/smaps" |
    sort -rn | head -n "$mappings"
}

# --- The system ------------------------------------------------------------------------------

(
  e2e_scratch footprint
  export KEP_ROOT=$build/root
  "$KEP_ROOT/Library/Input Methods/IMKKEP.app/Contents/MacOS/IMKKEP" 2>"$work/server.log" &
  pids+=("$!")
  # The first phrase waits for the server; its companions start with it.
  eventually "the server answers" "$build/bin/kep-imk-client" 'nihao<space>' >/dev/null 2>&1
  "$build/bin/kep-imk-client" "$script" >"$work/typed.log"
  committed=$(grep -c '^insert:' "$work/typed.log" || true)
  mapfile -t programs < <(session_processes)
  note_typed "${programs[@]}"
  settle "$rest" "${programs[@]}"
  mapfile -t programs < <(session_processes)
  header "The system after typing $phrases phrases ($committed insertions):"
  for pid in "${programs[@]}"; do
    exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || continue
    [[ $exe == "$KEP_ROOT"/* ]] || continue
    row "$(basename "$exe")" "$pid"
    [[ $mappings -gt 0 ]] && mappings_of "$pid"
  done
  total_row total
  [[ $committed -ge $phrases ]] || { echo "run.sh: fewer insertions than phrases; the server said:" >&2; tail -20 "$work/server.log" >&2; }
)

# --- The peers, typed the same phrases by the key-latency clients ------------------------------

# The clients type their phrases twice over ("idle" and "loaded"); with no busy loops both halves
# are typed alike.
client_args=(--floor=none --rounds=1 --phrases=$((phrases / 2)) --busy=0 --block=1000)

if command -v fcitx5 >/dev/null && [[ -x $build/bin/fcitx5_key_latency ]] &&
   [[ -n $(find /usr/lib /usr/lib64 -path '*fcitx5/libpinyin.so' -print -quit 2>/dev/null) ]]; then
  (
    fcitx5_bench_session "$build" pinyin
    fcitx5=${pids[-1]}
    "$build/bin/fcitx5_key_latency" --engines=pinyin --reference=pinyin "${client_args[@]}" >"$work/client.log" 2>&1 ||
      { echo "run.sh: the fcitx5 client failed:" >&2; cat "$work/client.log" "$work/fcitx5.log" >&2; exit 1; }
    note_typed "$fcitx5"
    settle "$rest" "$fcitx5"
    header "fcitx5 with its pinyin after the same phrases:"
    row fcitx5 "$fcitx5"
  ) || true
else
  echo "fcitx5 with its pinyin: not installed, skipped"
fi

if command -v ibus-daemon >/dev/null && [[ -x $build/bin/ibus_key_latency ]] &&
   [[ -f /usr/share/ibus/component/rime.xml ]]; then
  (
    ibus_bench_session /usr/share/ibus/component
    "$build/bin/ibus_key_latency" --engines=rime --reference=rime "${client_args[@]}" >"$work/client.log" 2>&1 ||
      { echo "run.sh: the IBus client failed:" >&2; cat "$work/client.log" "$work/ibus-daemon.log" >&2; exit 1; }
    mapfile -t engine < <(for pid in $(session_processes); do
                            [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == */ibus-engine-rime ]] && echo "$pid"
                          done)
    [[ ${#engine[@]} -eq 1 ]] || { echo "run.sh: no single ibus-engine-rime in the session" >&2; exit 1; }
    note_typed "${engine[0]}"
    settle "$rest" "${engine[0]}"
    header "ibus-rime after the same phrases (its engine process; ibus-daemon not counted):"
    row ibus-engine-rime "${engine[0]}"
  ) || true
else
  echo "ibus-rime: not installed, skipped"
fi
