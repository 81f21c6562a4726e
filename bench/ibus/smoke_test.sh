#!/usr/bin/env bash
# The IBus benchmark's client and do-nothing engine, end to end in a private session: a few
# phrases typed idle and loaded, every one committed, the table written; then the same through
# the system's engine, when the tree has it, whose letters must bring their candidate lists.
# Skipped (exit 77) where ibus-daemon or dbus-daemon is missing.
#   bench/ibus/smoke_test.sh CLIENT COMPONENT_DIR [SYSTEM_COMPONENT_DIR]
set -euo pipefail
client=$1 components=$2 system_components=${3:-}
source "$(dirname "$0")/session.sh"
for tool in ibus-daemon dbus-daemon; do
  command -v "$tool" >/dev/null || skip_test "$tool is not installed"
done
ibus_bench_session "$components${system_components:+:$system_components}"
bench_smoke "$client" kepbench-null "$work/ibus-daemon.log"
[[ -z $system_components ]] || bench_smoke "$client" kep "$work/ibus-daemon.log" lists
