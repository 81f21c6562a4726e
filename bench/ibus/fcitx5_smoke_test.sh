#!/usr/bin/env bash
# The fcitx5 benchmark's client end to end in a private session, typing through the system's
# addon of the build tree: a few phrases idle and loaded, every one committed, the letters
# bringing their candidate lists, the table written. Skipped (exit 77) where fcitx5 or
# dbus-daemon is missing.
#   bench/ibus/fcitx5_smoke_test.sh CLIENT TREE
# KEP_FCITX5_ASAN_OPTIONS, when set, is the sanitizer's options for fcitx5 (a sanitized addon in
# a program that is not).
set -euo pipefail
client=$1 tree=$2
source "$(dirname "$0")/session.sh"
for tool in fcitx5 dbus-daemon; do
  command -v "$tool" >/dev/null || skip_test "$tool is not installed"
done
if [[ -n ${KEP_FCITX5_ASAN_OPTIONS:-} ]]; then export ASAN_OPTIONS=$KEP_FCITX5_ASAN_OPTIONS; fi
fcitx5_bench_session "$tree" kep
bench_smoke "$client" kep "$work/fcitx5.log" lists
