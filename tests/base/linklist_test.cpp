// The shared request list: capacity, lookups by key, removal, the nestable
// lock of its semaphore, and exclusion against another task holding that
// semaphore (lockstep, in a child process).
#include "support/in_child.h"
#include "base/linklist.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tovi.h"
#include "tovi_sim.h"

namespace {

constexpr int kSem = 128;

// Payloads in list order, walked forwards and, checked against it, backwards.
std::vector<int> contents(const LinkListRec& list) {
  std::vector<int> forward;
  const LinkNode* prev = nullptr;
  for (const LinkNode* n = list.first; n != nullptr; n = n->next) {
    EXPECT_EQ(n->prev, prev);
    forward.push_back(*static_cast<int*>(n->payload));
    prev = n;
  }
  EXPECT_EQ(list.last, prev);
  std::vector<int> backward;
  for (const LinkNode* n = list.last; n != nullptr; n = n->prev) {
    backward.push_back(*static_cast<int*>(n->payload));
  }
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(forward, backward);
  EXPECT_EQ(list.count, forward.size());
  return forward;
}

bool called(const std::string& name) {
  const auto calls = tovi_sim::last_calls();
  return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) {
    return c.size() >= name.size() && c.compare(c.size() - name.size(), name.size(), name) == 0;
  });
}

class LinkListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    tovi_sim::make_semaphore(kSem, 1);
    std::fill(std::begin(linklist_sem_count), std::end(linklist_sem_count), 0);
    linklist_init(&list_, 5, kSem);
    for (int i = 0; i < 8; ++i) values_[i] = 100 + i;
  }
  void TearDown() override {
    while (list_.first != nullptr) linklist_remove(&list_, list_.first->key);
    tovi_sim::reset();
  }

  // The lock is free again after an operation.
  void expect_released() {
    EXPECT_EQ(linklist_sem_count[kSem], 0);
    EXPECT_EQ(tovi_sim::semaphore_count(kSem), 1);
  }

  LinkListRec list_{};
  int values_[8] = {};
};

TEST_F(LinkListTest, InitTakesTheLowByteOfTheSemaphoreAndClearsItsCounter) {
  linklist_sem_count[0x80] = 3;
  LinkListRec list;
  linklist_init(&list, 7, 0x180);
  EXPECT_EQ(list.sem, 0x80);
  EXPECT_EQ(list.capacity, 7u);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.first, nullptr);
  EXPECT_EQ(list.last, nullptr);
  EXPECT_EQ(linklist_sem_count[0x80], 0);
}

TEST_F(LinkListTest, CapacityFiveTakesFiveNodesAndRefusesTheSixth) {
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(linklist_add(&list_, static_cast<std::int16_t>(i + 1), &values_[i]), kLinkListOk);
    expect_released();
  }
  EXPECT_EQ(linklist_add(&list_, 9, &values_[5]), kLinkListFull);
  expect_released();
  EXPECT_EQ(contents(list_), (std::vector<int>{100, 101, 102, 103, 104}));

  // A list of capacity 0 takes nothing.
  LinkListRec none;
  linklist_init(&none, 0, 0);
  EXPECT_EQ(linklist_add(&none, 1, &values_[0]), kLinkListFull);
  EXPECT_EQ(none.first, nullptr);
}

TEST_F(LinkListTest, NoMemoryForTheNodeGivesFourAndReleasesTheLock) {
  ASSERT_EQ(linklist_add(&list_, 1, &values_[0]), kLinkListOk);
  tovi_sim::fail_allocations_after(0);
  EXPECT_EQ(linklist_add(&list_, 2, &values_[1]), kLinkListNoMemory);
  tovi_sim::fail_allocations_after(-1);
  expect_released();
  EXPECT_EQ(contents(list_), (std::vector<int>{100}));
}

struct GetCase {
  std::int16_t key;
  int n;
  int expected;  // payload value, -1 for none
};

TEST_F(LinkListTest, GetCountsTheNodesOfTheKeyAndKeyZeroCountsAll) {
  const std::int16_t keys[] = {1, 2, 1, 3, 1};
  for (int i = 0; i < 5; ++i) ASSERT_EQ(linklist_add(&list_, keys[i], &values_[i]), kLinkListOk);
  const GetCase cases[] = {
      {1, 0, 100}, {1, 1, 102}, {1, 2, 104}, {1, 3, -1},  {2, 0, 101}, {2, 1, -1},  {3, 0, 103},
      {4, 0, -1},  {0, 0, 100}, {0, 2, 102}, {0, 4, 104}, {0, 5, -1},  {1, -1, -1},
  };
  for (const GetCase& c : cases) {
    void* p = linklist_get(&list_, c.key, c.n);
    if (c.expected < 0) {
      EXPECT_EQ(p, nullptr) << "key " << c.key << " n " << c.n;
    } else {
      ASSERT_NE(p, nullptr) << "key " << c.key << " n " << c.n;
      EXPECT_EQ(*static_cast<int*>(p), c.expected) << "key " << c.key << " n " << c.n;
    }
  }
}

TEST_F(LinkListTest, RemoveUnlinksTheFirstNodeOfTheKeyAndKeepsTheLinks) {
  const std::int16_t keys[] = {1, 2, 3, 2, 4};
  for (int i = 0; i < 5; ++i) ASSERT_EQ(linklist_add(&list_, keys[i], &values_[i]), kLinkListOk);

  EXPECT_EQ(linklist_remove(&list_, 2), kLinkListOk);  // the first node of key 2 only
  EXPECT_EQ(contents(list_), (std::vector<int>{100, 102, 103, 104}));
  EXPECT_EQ(linklist_remove(&list_, 1), kLinkListOk);  // the first node
  EXPECT_EQ(contents(list_), (std::vector<int>{102, 103, 104}));
  EXPECT_EQ(linklist_remove(&list_, 4), kLinkListOk);  // the last node
  EXPECT_EQ(contents(list_), (std::vector<int>{102, 103}));
  expect_released();

  EXPECT_EQ(linklist_remove(&list_, 7), kLinkListNotFound);
  EXPECT_EQ(linklist_remove(&list_, 0), kLinkListNotFound);  // key 0 matches only in get
  expect_released();
  EXPECT_EQ(contents(list_), (std::vector<int>{102, 103}));

  // A freed place is taken again: the list is full at five once more.
  for (int i = 5; i < 8; ++i) ASSERT_EQ(linklist_add(&list_, 5, &values_[i]), kLinkListOk);
  EXPECT_EQ(linklist_add(&list_, 5, &values_[0]), kLinkListFull);
  EXPECT_EQ(contents(list_), (std::vector<int>{102, 103, 105, 106, 107}));
}

TEST_F(LinkListTest, RemovingTheOnlyNodeLeavesAnEmptyList) {
  ASSERT_EQ(linklist_add(&list_, 1, &values_[0]), kLinkListOk);
  EXPECT_EQ(linklist_remove(&list_, 1), kLinkListOk);
  EXPECT_EQ(list_.first, nullptr);
  EXPECT_EQ(list_.last, nullptr);
  EXPECT_EQ(list_.count, 0u);
  EXPECT_EQ(linklist_remove(&list_, 1), kLinkListNotFound);
  EXPECT_EQ(linklist_get(&list_, 0, 0), nullptr);
  EXPECT_EQ(values_[0], 100);  // the payload stays the caller's
}

TEST_F(LinkListTest, LockNestsAndOnlyTheOutermostExitSignals) {
  EXPECT_EQ(linklist_lock(kSem), kSem);
  EXPECT_EQ(tovi_sim::semaphore_count(kSem), 0);
  EXPECT_EQ(linklist_lock(kSem), kSem);  // held already: no second wait
  EXPECT_EQ(linklist_sem_count[kSem], 2);
  EXPECT_EQ(tovi_sim::semaphore_count(kSem), 0);

  // A change inside the held lock nests once more and leaves it held.
  ASSERT_EQ(linklist_add(&list_, 1, &values_[0]), kLinkListOk);
  EXPECT_EQ(linklist_sem_count[kSem], 2);
  EXPECT_EQ(tovi_sim::semaphore_count(kSem), 0);

  linklist_unlock(kSem);
  EXPECT_EQ(linklist_sem_count[kSem], 1);
  EXPECT_EQ(tovi_sim::semaphore_count(kSem), 0);
  linklist_unlock(kSem);
  expect_released();

  // An unlock without a lock does nothing: the semaphore never counts 2.
  linklist_unlock(kSem);
  expect_released();
}

TEST_F(LinkListTest, SemaphoreZeroMeansNoLocking) {
  tovi_sim::reset();  // no semaphore exists at all
  LinkListRec list;
  linklist_init(&list, 2, 0);
  EXPECT_EQ(linklist_lock(0), 0);
  linklist_unlock(0);
  EXPECT_EQ(linklist_add(&list, 1, &values_[0]), kLinkListOk);
  EXPECT_EQ(linklist_remove(&list, 1), kLinkListOk);
  EXPECT_FALSE(called("f_os_wait_sem"));
  EXPECT_FALSE(called("f_os_sign_sem"));
  EXPECT_EQ(linklist_sem_count[0], 0);
}

// ---- two tasks ------------------------------------------------------------------------


// Where task 1 stands in its run.
std::atomic<int> phase{0};
std::atomic<std::uint32_t> add_tick{0};
std::atomic<int> add_result{-1};
std::atomic<int> nested_add_result{-1};
int payloads[2] = {1, 2};

void task1_body() {
  linklist_init(&LinkList, 5, kSem);
  phase = 1;
  add_result = linklist_add(&LinkList, 1, &payloads[0]);  // waits for the other task
  add_tick = f_clock();
  phase = 2;
  linklist_lock(kSem);
  linklist_lock(kSem);
  phase = 3;
  f_os_wait_tim(10);  // holds the list, nested twice, while time passes
  nested_add_result = linklist_add(&LinkList, 2, &payloads[1]);
  linklist_unlock(kSem);
  phase = 4;
  f_os_wait_tim(10);
  linklist_unlock(kSem);
  phase = 5;
  f_os_wait_tim(10);
}

TEST(LinkListTasks, TheListNestsAndExcludesAcrossTwoTasks) {
  qvtest::in_child([] {
    tovi_sim::reset();
    tovi_sim::make_semaphore(kSem, 1);  // made by the host before task 1 starts

    // Task 3 takes the list's semaphore and idles holding it; its release is
    // played by an event 40 ticks on.
    tovi_sim::start_task(3, [] {
      f_os_wait_sem(kSem, 0);
      f_os_wait_tim(-1);
    });
    ASSERT_TRUE(tovi_sim::task_idle(3));
    ASSERT_EQ(tovi_sim::semaphore_count(kSem), 0);
    const std::uint32_t release = tovi_sim::clock() + 40;
    tovi_sim::schedule(release, [] { tovi_sim::make_semaphore(kSem, 1); });

    tovi_sim::start_task(1, task1_body);

    // Up to the release task 1 waits in its append: the list is unchanged
    // and its counter not yet raised.
    ASSERT_EQ(tovi_sim::run_until([&] { return tovi_sim::clock() + 1 >= release; }, 100),
              tovi_sim::RunStatus::kConditionHeld);
    EXPECT_EQ(phase.load(), 1);
    EXPECT_EQ(LinkList.count, 0u);
    EXPECT_EQ(linklist_sem_count[kSem], 0);

    // After it the append goes through and gives the semaphore back.
    ASSERT_EQ(tovi_sim::run_until([] { return phase.load() == 2; }, 100),
              tovi_sim::RunStatus::kConditionHeld);
    EXPECT_EQ(add_result.load(), kLinkListOk);
    EXPECT_GE(add_tick.load(), release);
    EXPECT_EQ(LinkList.count, 1u);
    EXPECT_EQ(linklist_sem_count[kSem], 0);
    EXPECT_EQ(tovi_sim::semaphore_count(kSem), 1);

    // Task 1 holds the lock twice: the semaphore is taken once, so another
    // task would wait for it, and stays taken while time passes.
    ASSERT_EQ(tovi_sim::run_until([] { return phase.load() == 3; }, 100),
              tovi_sim::RunStatus::kConditionHeld);
    EXPECT_EQ(linklist_sem_count[kSem], 2);
    EXPECT_EQ(tovi_sim::semaphore_count(kSem), 0);
    ASSERT_EQ(tovi_sim::run_for(5), tovi_sim::RunStatus::kConditionHeld);
    EXPECT_EQ(phase.load(), 3);
    EXPECT_EQ(tovi_sim::semaphore_count(kSem), 0);

    // An append inside the held lock does not wait and does not release it;
    // the first of the two exits does not either.
    ASSERT_EQ(tovi_sim::run_until([] { return phase.load() == 4; }, 100),
              tovi_sim::RunStatus::kConditionHeld);
    EXPECT_EQ(nested_add_result.load(), kLinkListOk);
    EXPECT_EQ(LinkList.count, 2u);
    EXPECT_EQ(linklist_sem_count[kSem], 1);
    EXPECT_EQ(tovi_sim::semaphore_count(kSem), 0);

    // The outermost exit signals.
    ASSERT_EQ(tovi_sim::run_until([] { return phase.load() == 5; }, 100),
              tovi_sim::RunStatus::kConditionHeld);
    EXPECT_EQ(linklist_sem_count[kSem], 0);
    EXPECT_EQ(tovi_sim::semaphore_count(kSem), 1);
    EXPECT_EQ(tovi_sim::failure(), "");
  });
}

}  // namespace
