// The skin tests write their packages with the archive tests' zip writer.
#pragma once

#include "platform/archive/testing/zip_fixture.h"

namespace kepskin::testing {
using namespace platform::archive::testing;
}  // namespace kepskin::testing
