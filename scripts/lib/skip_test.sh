#!/usr/bin/env bash
# Registered in place of the tests of a part the build left out (its development files were not
# found): skipped, or a failure under KEP_REQUIRE_DESKTOP=1, as skip_test in e2e_scratch.sh.
#   skip_test.sh REASON
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/e2e_scratch.sh"
skip_test "$1"
