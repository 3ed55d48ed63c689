// The script event handlers: registration codes, the lists of the pool,
// removal and the firing cursors, the timer handlers and the asynchronous
// script queue.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/semaphores.h"
#include "datafunc/qvfunc_rows.h"
#include "handler_fixture.h"
#include "script/handlers.h"
#include "script/runners.h"
#include "script/script_qvfuncs.h"

namespace {

// The numbers of a request are the script, the kind and then values whose meaning depends on the
// kind; what names the row when its check fails.
struct CodeCase {
  const char* what;
  HandlerRequest request;
  int code;
};

// A time must lie in 1 to 3600000 ms, so 0 and 3600001 fail while 3600000 passes; -1 stands for
// any screen or an open code bound. Script 2000 with a 0 ms timer gets the code of the value, so
// the values are checked before the script.
TEST_F(HandlerTest, RegistrationAnswersWithTheCodeOfTheFirstFault) {
  const CodeCase cases[] = {
      {"kind 0", {5, 0, 1, 0, 0}, kHandlerBadKind},
      {"kind 6", {5, 6, 1, 0, 0}, kHandlerBadKind},
      {"timer of 0 ms", {5, 1, 0, 0, 0}, kHandlerBadValue},
      {"timer of 3600001 ms", {5, 2, 3600001, 0, 0}, kHandlerBadValue},
      {"screen 65536", {5, 3, 65536, 0, 0}, kHandlerBadValue},
      {"screen 0", {5, 3, 0, 0, 0}, kHandlerBadValue},
      {"screen event neither before nor after", {5, 3, 1, 2, 0}, kHandlerBadValue2},
      {"lowest code 30001", {5, 4, -1, 30001, 5}, kHandlerBadValue2},
      {"highest code 0", {5, 4, -1, 1, 0}, kHandlerBadValue3},
      {"bad value before bad script", {2000, 1, 0, 0, 0}, kHandlerBadValue},
      {"script 2000", {2000, 3, -1, 0, 0}, kHandlerBadScript},
      {"script -1", {-1, 5, 0, 0, 0}, kHandlerBadScript},
      {"script not in QVScript.Dat", {9, 3, -1, 0, 0}, kHandlerBadScript},
      {"timer of 3600000 ms", {5, 1, 3600000, 0, 0}, kHandlerOk},
      {"any screen, after its loop", {5, 3, -1, 1, 0}, kHandlerOk},
      {"open code range", {5, 4, 7, -1, -1}, kHandlerOk},
      {"kind 5, values unchecked", {5, 5, -77, 99999, -5}, kHandlerOk},
  };
  for (const CodeCase& c : cases) {
    EXPECT_EQ(set_handler(&c.request, 0), c.code) << c.what;
  }
  // The four accepted requests end in four different lists with one entry each, so the refused
  // ones left nothing behind. Kind 3 goes to the close list when its second value is 1 and to the
  // open list when it is 0.
  EXPECT_EQ(list(kHandlerListTimer), std::vector<int>{5});
  EXPECT_EQ(list(kHandlerListClose), std::vector<int>{5});
  EXPECT_EQ(list(kHandlerListValue), std::vector<int>{5});
  EXPECT_EQ(list(kHandlerListOther), std::vector<int>{5});
  EXPECT_EQ(list(kHandlerListOpen), std::vector<int>{});

  drmTimerSetting.pExeQue = nullptr;
  const HandlerRequest fine = {5, 3, -1, 0, 0};
  EXPECT_EQ(set_handler(&fine, 0), kHandlerNoPool);
  EXPECT_EQ(set_handlerasync(&fine, 0), kHandlerNoPool);
  EXPECT_EQ(remove_handler(&fine, 0), 1);
}

TEST_F(HandlerTest, AnEqualHandlerIsRegisteredOnce) {
  const HandlerRequest screen = {5, 3, 12, 0, 0};
  EXPECT_EQ(set_handler(&screen, 0), kHandlerOk);
  EXPECT_EQ(set_handler(&screen, 0), kHandlerExists);
  const HandlerRequest other_screen = {5, 3, 13, 0, 0};
  EXPECT_EQ(set_handler(&other_screen, 0), kHandlerOk);
  EXPECT_EQ(list(kHandlerListOpen), (std::vector<int>{5, 5}));

  // The timer list mixes both timer kinds: same script and time is equal.
  const HandlerRequest cyclic = {6, 1, 800, 0, 0};
  const HandlerRequest one_shot = {6, 2, 800, 0, 0};
  EXPECT_EQ(set_handler(&cyclic, 0), kHandlerOk);
  EXPECT_EQ(set_handler(&one_shot, 0), kHandlerExists);
  EXPECT_EQ(list(kHandlerListTimer), std::vector<int>{6});
  EXPECT_EQ(used_rows(), 3);
}

TEST_F(HandlerTest, TheHundredAndFirstRegistrationFindsThePoolFull) {
  // The times 1 to 100 make the registrations differ; with one time for all, the second would be
  // answered with kHandlerExists.
  for (int ms = 1; ms <= kHandlerPoolRows; ++ms) {
    const HandlerRequest r = {5, 1, ms, 0, 0};
    ASSERT_EQ(set_handler(&r, 0), kHandlerOk) << ms;
  }
  const std::vector<int> before = list(kHandlerListTimer);
  // The extra handler is for another list, so the refusal shows that the lists share the rows of
  // one pool.
  const HandlerRequest more = {6, 3, -1, 0, 0};
  EXPECT_EQ(set_handler(&more, 0), kHandlerPoolFull);
  EXPECT_EQ(list(kHandlerListTimer), before);
  EXPECT_EQ(list(kHandlerListOpen), std::vector<int>{});
  EXPECT_EQ(before.size(), 100u);
}

TEST_F(HandlerTest, RemovalRelinksTheListAndFreesTheRow) {
  for (int script : {5, 6, 7}) {
    const HandlerRequest r = {script, 4, -1, 1, 10};
    ASSERT_EQ(set_handler(&r, 0), kHandlerOk);
  }
  const HandlerRequest head = {5, 4, -1, 1, 10};
  EXPECT_EQ(remove_handler(&head, 0), 0);
  EXPECT_EQ(list(kHandlerListValue), (std::vector<int>{6, 7}));
  const std::int16_t new_head = drmTimerSetting.list_heads[kHandlerListValue];
  // The new head, script 6, has 0 as its prev instead of -1; used_rows relies on this when it is
  // the last row left.
  EXPECT_EQ(pool_[new_head].prev, 0);
  EXPECT_EQ(pool_[new_head].script, 6);
  EXPECT_EQ(remove_handler(&head, 0), 1);
  EXPECT_EQ(pool_[0].script, -1) << "the removed row is free";

  const HandlerRequest last = {7, 4, -1, 1, 10};
  EXPECT_EQ(remove_handler(&last, 0), 0);
  EXPECT_EQ(pool_[new_head].next, -1);
  // The top code is part of the comparison: 1 to 11 does not match the registered 1 to 10.
  const HandlerRequest other_range = {6, 4, -1, 1, 11};
  EXPECT_EQ(remove_handler(&other_range, 0), 1);
  const HandlerRequest bad_kind = {6, 9, -1, 1, 10};
  EXPECT_EQ(remove_handler(&bad_kind, 0), 1);
  EXPECT_EQ(list(kHandlerListValue), std::vector<int>{6});
  EXPECT_EQ(used_rows(), 1);
}

TEST_F(HandlerTest, AnRbScriptNumberStandsForTheMrubyScriptExceptWhenQueued) {
  // A local array will do, because TearDown of this fixture puts the saved lists back without
  // freeing the numbers.
  std::uint16_t rb[] = {5};
  SNumberList.rb_count = 1;
  SNumberList.rb_numbers = rb;
  const HandlerRequest r = {5, 3, -1, 0, 0};
  EXPECT_EQ(set_handler(&r, 0), kHandlerOk);
  // This is no duplicate, since set_handler stored 1005 (5 + 1000) while set_handlerasync stores 5
  // as it is.
  EXPECT_EQ(set_handlerasync(&r, 0), kHandlerOk);
  EXPECT_EQ(list(kHandlerListOpen), (std::vector<int>{1005, 5}));
  EXPECT_EQ(pool_[0].async, 0);
  EXPECT_EQ(pool_[1].async, 1);
  EXPECT_EQ(remove_handler(&r, 0), 0) << "removes 1005";
  EXPECT_EQ(list(kHandlerListOpen), std::vector<int>{5});
}

// The walk of the firing: start, take the entry at the cursor, stop when the
// cursor reaches the end index. The handler under the cursor removes itself
// (as a handler script would while its firing holds the pool).
TEST_F(HandlerTest, TheWalkGoesOnWhenTheEntryUnderTheCursorIsRemoved) {
  struct WalkCase {
    int removed;  // script that removes itself when the walk reaches it
    std::vector<int> visited;
    std::vector<int> left;
  };
  const WalkCase cases[] = {
      {5, {5, 6, 7}, {6, 7}},
      {6, {5, 6, 7}, {5, 7}},
      {7, {5, 6, 7}, {5, 6}},
  };
  for (const WalkCase& c : cases) {
    for (int script : {5, 6, 7}) {
      const HandlerRequest r = {script, 3, -1, 0, 0};
      ASSERT_EQ(set_handler(&r, 0), kHandlerOk);
    }
    // The case before leaves this at 1, so without the reset the check below would pass on an old
    // value.
    drmTimerSetting.list_changed = 0;
    std::vector<int> visited;
    HandlerCursor& pair = drmTimerSetting.cursors[0];
    sem255_lock(0);
    handler_cursor_start(&pair.cursor, &pair.end_index, kHandlerListOpen);
    while (pair.cursor != -1) {
      // The number is read before the removal, because a freed row holds -1 as its script.
      const int script = pool_[pair.cursor].script;
      visited.push_back(script);
      if (script == c.removed) {
        // With 6 removed under the cursor, the walk must still go on to 7 and must not see 5
        // again; with 7 removed, it must end although its last row is gone.
        const HandlerRequest self = {script, 3, -1, 0, 0};
        EXPECT_EQ(remove_handler(&self, 0), 0);
      }
      if (handler_cursor_next(&pair.cursor, &pair.end_index, kHandlerListOpen) == -1) break;
    }
    handler_cursor_reset(&pair);
    sem255_unlock(0);
    EXPECT_EQ(visited, c.visited) << "removed " << c.removed;
    EXPECT_EQ(list(kHandlerListOpen), c.left) << "removed " << c.removed;
    EXPECT_EQ(drmTimerSetting.list_changed, 1) << "removed " << c.removed;
    EXPECT_EQ(sem255_count(0), 0);
    // The remaining handlers go too, or their registration in the next case would be answered with
    // kHandlerExists.
    for (int script : c.left) {
      const HandlerRequest r = {script, 3, -1, 0, 0};
      ASSERT_EQ(remove_handler(&r, 0), 0);
    }
  }
}

TEST_F(HandlerTest, TimersRunWhenTheirTimeHasPassed) {
  const std::uint32_t before = tovi_sim::clock();
  const HandlerRequest cyclic = {5, 1, 80, 0, 0};    // 10 ticks
  const HandlerRequest one_shot = {6, 2, 41, 0, 0};  // 6 ticks
  ASSERT_EQ(set_handler(&cyclic, 0), kHandlerOk);
  ASSERT_EQ(set_handler(&one_shot, 0), kHandlerOk);
  // Each timer counts from the tick of its registration; both start at the
  // same tick here.
  const std::uint32_t start = tovi_sim::clock();
  for (int row : {0, 1}) {
    EXPECT_GE(static_cast<std::uint32_t>(pool_[row].value2), before);
    EXPECT_LE(static_cast<std::uint32_t>(pool_[row].value2), start);
    // value2 of a timer row holds the tick it counts from. The clock may move between the two
    // registrations, so both get the same start, which makes the ticks below exact.
    pool_[row].value2 = static_cast<std::int32_t>(start);
  }
  struct Step {
    std::uint32_t tick;
    double count100;
    double count101;
  };
  // With 8 ms to a tick, 80 ms are 10 ticks and 41 ms are 5.125, rounded up to 6. The one-shot
  // timer fires at tick 6, the cyclic one at 10 and 20. At 40 the cyclic one fires once although
  // two periods have passed, so missed periods are not made up.
  const Step steps[] = {{5, 0, 0}, {6, 0, 1}, {9, 0, 1}, {10, 1, 1},
                        {19, 1, 1}, {20, 2, 1}, {40, 3, 1}};
  for (const Step& s : steps) {
    tovi_sim::set_clock(start + s.tick);
    handlers_timer_poll();
    EXPECT_EQ(var(100), s.count100) << "tick " << s.tick;
    EXPECT_EQ(var(101), s.count101) << "tick " << s.tick;
  }
  EXPECT_EQ(list(kHandlerListTimer), std::vector<int>{5}) << "the one-shot timer is gone";
  EXPECT_EQ(drmTimerSetting.cursors[1].cursor, -1);
  EXPECT_EQ(sem255_count(0), 0);
}

TEST_F(HandlerTest, AsyncRequestsAreQueuedInOrder) {
  ScriptAsyncRequest r = {};
  r.number = 999;
  EXPECT_EQ(qv_scriptasync(&r, 0), -1);
  EXPECT_EQ(queued(), std::vector<int>{});
  // A null request answers 0 but queues nothing, as the two entries counted below show.
  EXPECT_EQ(qv_scriptasync(static_cast<const ScriptAsyncRequest*>(nullptr), 0), 0);
  r.number = 1001;
  r.words[12] = 77;
  EXPECT_EQ(qv_scriptasync(&r, 0), 0);
  // The same r is changed and sent again. The first node must still hold 1001, so the queue has to
  // keep a copy.
  r.number = 1002;
  EXPECT_EQ(qv_scriptasync(&r, 0), 0);
  EXPECT_EQ(queued(), (std::vector<int>{1001, 1002}));
  EXPECT_EQ(task2_param_inf.first->request.words[12], 77);
  EXPECT_EQ(task2_param_inf.first->zero, 0);
  EXPECT_EQ(task2_param_inf.last->next, nullptr);

  // The row of the QV function table: the number and 13 words.
  QvFuncArgs args = {};
  args.arg[0] = 1003;
  // arg[0] is the number and arg[1] to arg[13] become words[0] to words[12], so 5 is the last
  // word; arg[14] lies past the row.
  args.arg[13] = 5;
  args.arg[14] = 6;
  EXPECT_EQ(qv_scriptasync_row(&args, 0).value, 0);
  EXPECT_EQ(task2_param_inf.last->request.number, 1003);
  EXPECT_EQ(task2_param_inf.last->request.words[12], 5);
}

}  // namespace
