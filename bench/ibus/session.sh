# The latency benchmarks' private sessions, sourced by the runners and the smoke tests:
# e2e_scratch.sh's scratch HOME and runtime folder, a session bus and an ibus-daemon without
# panel or XIM, or a private fcitx5 (no display is needed). Everything started here inherits the
# scratch KEP_RUNTIME_DIR, which is how e2e_scratch.sh's clean-up finds and ends it by pid at
# exit: the engines the daemon started and the server and companions the system's engine or
# addon started included. The runners also take their arguments, checks and builds from here
# (bench_arguments, bench_tools, bench_install, bench_build), and the smoke tests their check
# (bench_smoke).
#   ibus_bench_session COMPONENT_PATH   starts them, IBUS_COMPONENT_PATH set to COMPONENT_PATH;
#                                       $work names the scratch folder, $work/ibus-daemon.log
#                                       the daemon's messages.
#   fcitx5_bench_session TREE IM...     the same with a private fcitx5 instead: only its bus
#                                       addons, the keyboard layouts and the input methods' own,
#                                       the addons staged in the build tree TREE found besides
#                                       its own, and a profile holding the input methods IM...;
#                                       $work/fcitx5.log has its messages.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/e2e_scratch.sh"

# bench_arguments DEFAULT_BUILD [BUILD_DIR] [-- CLIENT_ARGS...]: a runner's arguments; $build
# is the tree's full path (DEFAULT_BUILD when none is given), $client_args what goes to its
# client.
bench_arguments() {
  build=$1
  shift
  if [[ $# -gt 0 && $1 != -- ]]; then build=$1; shift; fi
  [[ ${1:-} == -- ]] && shift
  build=$(realpath -m "$build")
  client_args=("$@")
}

# bench_tools NAME TOOL...: stops the runner NAME when a tool is missing.
bench_tools() {
  local name=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
  done
}

# bench_install NAME PACKAGE...: installs the peers the benchmark measures that are missing.
bench_install() {
  local name=$1 package missing=()
  shift
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  echo "$name: installing the peers ${missing[*]}" >&2
  local sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" >&2
}

# bench_build BUILD SUBJECT TARGET...: the optimised tree BUILD (configured when new, its target
# list refreshed otherwise) builds the TARGETs, and the system's SUBJECT with the staged root
# when the tree has it ($has_subject says so). JOBS sets the parallelism (default: nproc).
bench_build() {
  local build=$1 subject=$2
  shift 2
  local targets=("$@")
  if [[ ! -f $build/build.ninja ]]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEP_SANITIZE=OFF -DKEP_BENCH=ON >/dev/null
  else
    cmake "$build" >/dev/null
  fi
  has_subject=0
  # The list is read whole first: grep -q stopping early would fail the pipeline.
  local target_list
  target_list=$(cmake --build "$build" --target help)
  if grep -q "^$subject:" <<<"$target_list"; then
    has_subject=1
    targets+=("$subject" stage)
  fi
  cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${targets[@]}"
}

# bench_smoke CLIENT ENGINE LOG [lists]: the client types a few phrases with ENGINE alone, idle
# and loaded; no engine is the floor, so a phrase that commits nothing fails the run, and the
# table must hold a row with keys for each condition, with candidate times when "lists" says
# the engine shows candidates. LOG holds the session's messages for a failure.
bench_smoke() {
  local client=$1 engine=$2 log=$3 lists=${4:-} condition candidates='[0-9-]+'
  [[ $lists == lists ]] && candidates='[0-9]+'
  "$client" --engines="$engine" --floor=none --rounds=1 --phrases=3 --block=2 --busy=1 \
            --out="$work/table.txt" >"$work/client.log" 2>&1 || {
    echo "the client failed:"; cat "$work/client.log"; echo "the session said:"; cat "$log"; exit 1
  }
  for condition in idle loaded; do
    # condition, engine, keys, p50, p99, the candidates' columns and CPU, then the phrases that
    # committed nothing, last.
    grep -Eq "^$condition +$engine +[1-9][0-9]* +[0-9]+ +[0-9]+ +$candidates .* 0$" "$work/table.txt" || {
      echo "no $condition row with keys${lists:+, candidates} and no missing commit:"
      cat "$work/table.txt"; exit 1
    }
  done
  echo "ok"
}

# bench_scratch NAME: the scratch home and a session bus of its own.
bench_scratch() {
  e2e_scratch "$1"
  export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share \
         XDG_RUNTIME_DIR=$work/xdg GSETTINGS_BACKEND=memory
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  unset DISPLAY WAYLAND_DISPLAY
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/session-bus
  dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" 2>"$work/dbus-daemon.log" &
  pids+=("$!")
}

ibus_bench_session() {
  bench_scratch ibus-bench
  # The packaged Rime schema list names schemas Debian ships apart; the benchmark types full
  # pinyin with the one installed beside the word list its phrases come from.
  mkdir -p "$XDG_CONFIG_HOME/ibus/rime"
  printf 'patch:\n  schema_list:\n    - schema: pinyin_simp\n' >"$XDG_CONFIG_HOME/ibus/rime/default.custom.yaml"
  export IBUS_ADDRESS=unix:path=$work/ibus-bus IBUS_COMPONENT_PATH=$1
  # ibus-libpinyin reads its settings through the daemon's config service: the in-memory one, so
  # nothing outside the scratch HOME is read or written.
  ibus-daemon --panel=disable --config=/usr/libexec/ibus-memconf --emoji-extension=disable --cache=none \
              --address="$IBUS_ADDRESS" 2>"$work/ibus-daemon.log" &
  pids+=("$!")
}

fcitx5_bench_session() {
  local tree=$1 im items="" i=0
  shift
  bench_scratch fcitx5-bench
  for im in keyboard-us "$@"; do
    items+=$'\n'"[Groups/0/Items/$i]"$'\n'"Name=$im"$'\n'"Layout="$'\n'
    i=$((i + 1))
  done
  mkdir -p "$XDG_CONFIG_HOME/fcitx5"
  printf '[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=%s\n%s\n[GroupOrder]\n0=Default\n' \
    "$1" "$items" >"$XDG_CONFIG_HOME/fcitx5/profile"
  local addons system_addons
  addons=$(IFS=,; echo "dbus,dbusfrontend,keyboard,punctuation,$*")
  system_addons=$(pkg-config --variable=libdir Fcitx5Core 2>/dev/null || echo /usr/lib/x86_64-linux-gnu)/fcitx5
  FCITX_ADDON_DIRS="$tree/lib/fcitx5:$system_addons" XDG_DATA_DIRS="$tree/share:/usr/local/share:/usr/share" \
    fcitx5 --disable=all --enable="$addons" 2>"$work/fcitx5.log" &
  pids+=("$!")
}
