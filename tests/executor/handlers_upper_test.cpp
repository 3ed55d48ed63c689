// handlers_upper_test.cpp - the screen-event and focus-value lists of the
// script handlers, fired by the executor's screen events in their order.
#include <gtest/gtest.h>

#include <vector>

#include "executor/screen_events_internal.h"
#include "script/handler_fixture.h"

namespace {

TEST_F(HandlerTest, ScreenAndFocusEventsRunTheMatchingHandlersInOrder) {
  const HandlerRequest requests[] = {
      {5, 3, 12, 0, 0},     // before screen 12
      {6, 3, -1, 0, 0},     // before any screen
      {7, 3, 13, 0, 0},     // before screen 13 only
      {8, 4, 12, 10, 20},   // codes 10..20 on screen 12
      {6, 4, -1, -1, 5},    // every code, any screen
  };
  for (const HandlerRequest& r : requests) ASSERT_EQ(set_handler(&r, 0), kHandlerOk);
  const HandlerRequest queued_one = {1005, 3, 12, 0, 0};
  ASSERT_EQ(set_handlerasync(&queued_one, 0), kHandlerOk);

  handlers_fire(kHandlerListOpen, 12);
  EXPECT_EQ(var(100), 1.0) << "script 5 (script 7 is for screen 13)";
  EXPECT_EQ(var(101), 1.0) << "script 6";
  EXPECT_EQ(queued(), std::vector<int>{1005});
  EXPECT_EQ(parm_.event_value1, 12);

  handlers_fire_value(21);
  EXPECT_EQ(var(100), 1.0) << "21 is outside 10..20";
  EXPECT_EQ(var(101), 2.0);
  handlers_fire_value(10);
  EXPECT_EQ(var(100), 2.0);
  EXPECT_EQ(var(101), 3.0);
  EXPECT_EQ(parm_.event_value2, 10);
  EXPECT_EQ(sem255_count(0), 0);
  EXPECT_EQ(drmTimerSetting.cursors[0].cursor, -1);
}

}  // namespace
