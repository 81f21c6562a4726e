#!/usr/bin/env bash
# Installs the packages, configures and builds the optimised tree build-release/ (no sanitizers,
# no tests or benchmarks) with the programs a person runs and their staged root. The sanitized
# tree in build/ stays the test build.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/usage.sh
answer_help "usage: scripts/build-release.sh
Installs the packages (scripts/install-deps.sh), configures build-release/ (optimised, no
sanitizers or tests) and builds the programs a person runs with their staged root." "$@"
[[ $# -eq 0 ]] || { echo "scripts/build-release.sh: takes no arguments (--help)" >&2; exit 2; }
bash scripts/install-deps.sh
targets=(stage kep-type kep-engine kep-imk-client kep-port kep-ui kep-qlmanage)
if [[ ! -f build-release/build.ninja ]]; then
  echo "configuring build-release/..."
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEP_SANITIZE=OFF \
        -DKEP_BENCH=OFF >/dev/null
fi
# Ninja names a step when it ends, and the first can take a while: the count of the steps to
# come shows before it.
steps=$(cmake --build build-release --target "${targets[@]}" -- -n 2>/dev/null | grep -c '^\[' || true)
if ((steps > 0)); then echo "[0/$steps] building build-release/"; fi
cmake --build build-release -j "$(nproc)" --target "${targets[@]}"
