// Without its resources the frame cannot get its menu and is not made: the program ends at once,
// with exit code 0 and no window left.
#include <gtest/gtest.h>

#include "app/app.h"
#include "win/win_testing.h"

TEST(ProgramStart, WithoutAFrameReturnsZeroAndLeavesNoWindow) {
    EXPECT_EQ(RunProgram(0, NULL), 0);
    EXPECT_EQ(hwndFrame, NULLHANDLE);
    EXPECT_EQ(platform::win::testing::LiveWindows(), 0u);
}
