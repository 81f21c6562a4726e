# The IBus benchmark's private session, sourced by run.sh and the smoke test: a scratch HOME,
# a session bus and an ibus-daemon without panel or XIM (no display is needed), each ended by its
# pid at exit with everything the daemon and its engines started.
#   ibus_bench_session COMPONENT_PATH   starts them, IBUS_COMPONENT_PATH set to COMPONENT_PATH;
#                                       $work names the scratch folder, $work/ibus-daemon.log
#                                       the daemon's messages.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/e2e_scratch.sh"
session_pids=()

session_end() {
  local i
  for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
    kill -TERM "${session_pids[i]}" 2>/dev/null || true
    wait "${session_pids[i]}" 2>/dev/null || true
  done
  # What the daemon and the engines started (engine programs, the system's server and its
  # companions) carries the session's runtime folder; each is ended by its pid before the
  # scratch HOME goes.
  end_session_processes 5 || echo "ibus bench: a process of the session would not end" >&2
  rm -rf "$work"
}

ibus_bench_session() {
  work=$(mktemp -d /tmp/kep-ibus-bench.XXXXXX)
  trap session_end EXIT
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache \
         XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/run KEP_RUNTIME_DIR=$work/run/kep \
         GSETTINGS_BACKEND=memory
  mkdir -p "$HOME" "$KEP_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR" "$KEP_RUNTIME_DIR"
  unset DISPLAY WAYLAND_DISPLAY
  # The packaged Rime schema list names schemas Debian ships apart; the benchmark types full
  # pinyin with the one installed beside the word list its phrases come from.
  mkdir -p "$XDG_CONFIG_HOME/ibus/rime"
  printf 'patch:\n  schema_list:\n    - schema: pinyin_simp\n' >"$XDG_CONFIG_HOME/ibus/rime/default.custom.yaml"
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/session-bus
  dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" 2>"$work/dbus-daemon.log" &
  session_pids+=($!)
  export IBUS_ADDRESS=unix:path=$work/ibus-bus IBUS_COMPONENT_PATH=$1
  # ibus-libpinyin reads its settings through the daemon's config service: the in-memory one, so
  # nothing outside the scratch HOME is read or written.
  ibus-daemon --panel=disable --config=/usr/libexec/ibus-memconf --emoji-extension=disable --cache=none \
              --address="$IBUS_ADDRESS" 2>"$work/ibus-daemon.log" &
  session_pids+=($!)
}
