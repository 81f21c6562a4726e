# The IBus benchmark's private session, sourced by run.sh and the smoke test: e2e_scratch.sh's
# scratch HOME and runtime folder, a session bus and an ibus-daemon without panel or XIM (no
# display is needed). Everything started here inherits the scratch KEP_RUNTIME_DIR, which is how
# e2e_scratch.sh's clean-up finds and ends it by pid at exit: the engines the daemon started and
# the server and companions the system's engine started included.
#   ibus_bench_session COMPONENT_PATH   starts them, IBUS_COMPONENT_PATH set to COMPONENT_PATH;
#                                       $work names the scratch folder, $work/ibus-daemon.log
#                                       the daemon's messages.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/e2e_scratch.sh"

ibus_bench_session() {
  e2e_scratch ibus-bench
  export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share \
         XDG_RUNTIME_DIR=$work/xdg GSETTINGS_BACKEND=memory
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  unset DISPLAY WAYLAND_DISPLAY
  # The packaged Rime schema list names schemas Debian ships apart; the benchmark types full
  # pinyin with the one installed beside the word list its phrases come from.
  mkdir -p "$XDG_CONFIG_HOME/ibus/rime"
  printf 'patch:\n  schema_list:\n    - schema: pinyin_simp\n' >"$XDG_CONFIG_HOME/ibus/rime/default.custom.yaml"
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/session-bus
  dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" 2>"$work/dbus-daemon.log" &
  pids+=("$!")
  export IBUS_ADDRESS=unix:path=$work/ibus-bus IBUS_COMPONENT_PATH=$1
  # ibus-libpinyin reads its settings through the daemon's config service: the in-memory one, so
  # nothing outside the scratch HOME is read or written.
  ibus-daemon --panel=disable --config=/usr/libexec/ibus-memconf --emoji-extension=disable --cache=none \
              --address="$IBUS_ADDRESS" 2>"$work/ibus-daemon.log" &
  pids+=("$!")
}
