// The staged fuzzy pinyin pane for the tests, loaded once for the whole test program as the
// preferences program loads it.
#pragma once

#include "preferences/panekit/testing/pane_fixture.h"

namespace preferences::fuzzy_test {

inline panekit_test::LoadedBundle& loaded_bundle() {
  return panekit_test::LoadedBundle::get(KEP_FUZZY_PANE_BUNDLE);
}

}  // namespace preferences::fuzzy_test
