#pragma once
// The GoogleTest fixture over the harness: every engine test starts from a fresh engine.
#include <gtest/gtest.h>

#include "tests/support/harness.h"

namespace mt::testing {

class EngineFixture : public ::testing::Test, public Harness {};

}  // namespace mt::testing
