/*
 * Sets the clock variables and checks that valid values come back unchanged, while malformed ones
 * give way to the real clock. Each test removes its variable at the end so that later tests see
 * the real time.
 */
#include "platform/clock.hpp"

#include <gtest/gtest.h>

#include "platform/environment.hpp"

namespace zq::platform {
namespace {

TEST(ClockTest, TodayIsFixedThroughTheEnvironment) {
  SetEnvironment("ZQ_TODAY", "1994-01-31");
  EXPECT_EQ(Today(), (CalendarDate{1994, 1, 31}));
  EXPECT_EQ(DateText(Today()), "01-31-1994");
  // Anything but a valid date falls back to the real clock.
  for (const char* bad : {"1994-02-30", "94-01-31", "1994/01/31", "1994-1-31x"}) {
    SetEnvironment("ZQ_TODAY", bad);
    // The bad texts all name a year before 2000, so a later year shows that the real clock
    // answered.
    EXPECT_GE(Today().year, 2000) << bad;
  }
  UnsetEnvironment("ZQ_TODAY");
}

TEST(ClockTest, TimeOfDayIsFixedThroughTheEnvironment) {
  SetEnvironment("ZQ_TIME", "09:05:59");
  EXPECT_EQ(TimeText(), "09:05:59");
  for (const char* bad : {"24:00:00", "9:05:59", "09:60:00", "09-05-59"}) {
    SetEnvironment("ZQ_TIME", bad);
    const std::string now = TimeText();
    EXPECT_NE(now, bad);
    EXPECT_EQ(now.size(), 8u) << now;
    EXPECT_EQ(now[2], ':') << now;
  }
  UnsetEnvironment("ZQ_TIME");
}

}  // namespace
}  // namespace zq::platform
