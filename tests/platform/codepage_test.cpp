#include <gtest/gtest.h>
#include "platform/codepage.h"
TEST(Placeholder, Runs) { EXPECT_EQ(parcelo::platform::AnsiToOem("a"), "a"); }
