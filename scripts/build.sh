#!/usr/bin/env bash
# Installs the packages, configures and builds the tree into build/ (sanitized),
# which also stages the runnable root in build/root.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/usage.sh
answer_help "usage: scripts/build.sh
Installs the packages (scripts/install-deps.sh), configures build/ (sanitized, clang when
installed) and builds everything, the tests and the staged root build/root included." "$@"
[[ $# -eq 0 ]] || { echo "scripts/build.sh: takes no arguments (--help)" >&2; exit 2; }
bash scripts/install-deps.sh
if [[ ! -f build/build.ninja ]]; then
  # clang compiles the sanitized tree in about half of gcc's time (and takes the test suites'
  # precompiled headers); CC/CXX, when set, choose otherwise.
  compilers=()
  if [[ -z "${CXX:-}" ]] && command -v clang++ >/dev/null; then
    # Line tables are all the sanitizers' reports need, and a fraction of full debug information
    # to write and link.
    compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
               -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only)
  fi
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKEP_SANITIZE=ON "${compilers[@]}" >/dev/null
fi
cmake --build build -j "$(nproc)"
