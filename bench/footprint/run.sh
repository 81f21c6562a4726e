#!/usr/bin/env bash
# Memory of the running system after typing, beside its peers'. Builds the programs and the
# staged root in an optimised tree, starts the input-method server from the staged root in a
# scratch HOME and runtime folder (it starts its companions as at log-in), types a set of
# distinct phrases into it as one application (kep-imk-client), waits until every program has
# gone idle, and prints the RSS and PSS (/proc/PID/smaps_rollup) of each program of the system
# and their total. Then, where they are installed, fcitx5 with its own pinyin and ibus-rime are
# started in private sessions (bench/ibus/session.sh), typed the same phrases by the key-latency
# clients, and measured the same way.
#   bench/footprint/run.sh [BUILD_DIR] [--phrases=N] [--rest=S] [--mappings=N]
# BUILD_DIR defaults to build-footprint-bench/; JOBS sets the build's parallelism (default:
# nproc). --phrases: how many phrases are typed (even, default 120); --rest: the seconds without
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
for arg in "$@"; do
  case $arg in
    --phrases=*) phrases=${arg#--phrases=} ;;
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
bench_tools run.sh cmake ninja pkg-config
targets=(footprint_phrases)
target_list=$( [[ -f $build/build.ninja ]] && cmake --build "$build" --target help || true)
for client in ibus_key_latency fcitx5_key_latency; do
  if [[ -z $target_list ]] || grep -q "^$client:" <<<"$target_list"; then targets+=("$client"); fi
done
bench_build "$build" kep-imk-client "${targets[@]}"
[[ $has_subject -eq 1 ]] || { echo "run.sh: $build has no kep-imk-client" >&2; exit 1; }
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

# Waits until the processes PID... have used no CPU for $rest seconds (at most a minute more):
# what is measured is what they hold at rest.
settle() {
  local last now still=0 needed=$((rest * 5))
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

total_rss=0
total_pss=0
# row NAME PID: one process's line; adds it to the totals.
row() {
  local rss pss
  rss=$(kb_field VmRSS "/proc/$2/status")
  pss=$(kb_field Pss "/proc/$2/smaps_rollup")
  total_rss=$((total_rss + rss))
  total_pss=$((total_pss + pss))
  printf '  %-28s %8d %9s %9s\n' "$1" "$2" "$(mb "$rss")" "$(mb "$pss")"
}
header() { printf '%s\n  %-28s %8s %9s %9s\n' "$1" program pid "RSS MB" "PSS MB"; }
total_row() {
  printf '  %-28s %8s %9s %9s\n' "$1" "" "$(mb "$total_rss")" "$(mb "$total_pss")"
  total_rss=0
  total_pss=0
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
  settle "${programs[@]}"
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
    settle "$fcitx5"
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
    settle "${engine[0]}"
    header "ibus-rime after the same phrases (its engine process; ibus-daemon not counted):"
    row ibus-engine-rime "${engine[0]}"
  ) || true
else
  echo "ibus-rime: not installed, skipped"
fi
