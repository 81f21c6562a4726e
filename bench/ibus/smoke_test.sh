#!/usr/bin/env bash
# The IBus benchmark's client and do-nothing engine, end to end in a private session: a few
# phrases typed idle and loaded, every one committed, the table written. Skipped (exit 77) where
# ibus-daemon or dbus-daemon is missing.
#   bench/ibus/smoke_test.sh CLIENT COMPONENT_DIR
set -euo pipefail
client=$1 components=$2
for tool in ibus-daemon dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
source "$(dirname "$0")/session.sh"
ibus_bench_session "$components"
# No engine is the floor here, so a phrase that commits nothing fails the run.
"$client" --engines=kepbench-null --floor=none --rounds=1 --phrases=3 --block=2 --busy=1 \
          --out="$work/table.txt" >"$work/client.log" 2>&1 || {
  echo "the client failed:"; cat "$work/client.log"; echo "the daemon said:"; cat "$work/ibus-daemon.log"; exit 1
}
for condition in idle loaded; do
  grep -Eq "^$condition +kepbench-null +[1-9][0-9]* +[0-9]+ +[0-9]+ 0$" "$work/table.txt" || {
    echo "no $condition row with keys and no missing commit:"; cat "$work/table.txt"; exit 1
  }
done
echo "ok"
