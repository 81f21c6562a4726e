# The IBus benchmark's private session, sourced by run.sh and the smoke test: a scratch HOME,
# a session bus and an ibus-daemon without panel or XIM (no display is needed), each ended by its
# pid at exit with the engines the daemon started.
#   ibus_bench_session COMPONENT_PATH   starts them, IBUS_COMPONENT_PATH set to COMPONENT_PATH;
#                                       $work names the scratch folder, $work/ibus-daemon.log
#                                       the daemon's messages.
session_pids=()

session_any_alive() {
  local pid
  for pid in "$@"; do kill -0 "$pid" 2>/dev/null && return 0; done
  return 1
}

session_end() {
  local i pid engines=() round
  # The engines the daemon started are ended by their pids, and waited for, before their
  # scratch HOME goes.
  for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
    pid=${session_pids[i]}
    mapfile -t engines < <(pgrep -P "$pid" || true)
    kill -TERM "$pid" "${engines[@]}" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    for round in $(seq 50); do
      session_any_alive "${engines[@]}" || break
      sleep 0.1
    done
    for pid in "${engines[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  done
  rm -rf "$work"
}

ibus_bench_session() {
  work=$(mktemp -d /tmp/kep-ibus-bench.XXXXXX)
  trap session_end EXIT
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache \
         XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/run GSETTINGS_BACKEND=memory
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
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
