#!/usr/bin/env bash
# The IBus benchmark's client and do-nothing engine, end to end in a private session: a few
# phrases typed idle and loaded, every one committed, the table written. Skipped (exit 77) where
# ibus-daemon or dbus-daemon is missing.
#   bench/ibus/smoke_test.sh CLIENT COMPONENT_DIR
set -euo pipefail
client=$1 components=$2
source "$(dirname "$0")/session.sh"
for tool in ibus-daemon dbus-daemon; do
  command -v "$tool" >/dev/null || skip_test "$tool is not installed"
done
ibus_bench_session "$components"
bench_smoke "$client" kepbench-null "$work/ibus-daemon.log"
