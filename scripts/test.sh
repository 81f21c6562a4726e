#!/usr/bin/env bash
# Builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/usage.sh
answer_help "usage: scripts/test.sh [CTEST-ARGUMENT...]
Builds build/ (scripts/build.sh) and runs the tests with CTest, passing the arguments on:
scripts/test.sh -L platform runs one label, scripts/test.sh -R NAME the tests matching NAME." "$@"
bash scripts/build.sh
cd build
ctest --output-on-failure -j "$(nproc)" "$@"
