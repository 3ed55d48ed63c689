// handler_fixture.h - the handler pool of the script event handlers, empty
// lists and cursors, and "QVScript.Dat" with scripts that count macro
// variables 100 and 101, for the tests of the handlers and of their firing.
#ifndef QV_TESTS_SCRIPT_HANDLER_FIXTURE_H
#define QV_TESTS_SCRIPT_HANDLER_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/semaphores.h"
#include "script/handlers.h"
#include "script/runners.h"
#include "script/script_data.h"
#include "script_fixture.h"
#include "tools/qvscript.h"
#include "tovi_sim.h"

// A bytecode script that adds 1 to macro variable 100 (and one to 101).
inline constexpr char kCount100[] = "push $100\npush $100\nadd 1\nassign\n";
inline constexpr char kCount101[] = "push $101\npush $101\nadd 1\nassign\n";

// The handler code works on globals, so the fixture points drmTimerSetting at its own pool_ and
// detaches it again in TearDown, before the member is destroyed. Tests can therefore look at the
// rows in pool_ directly.
class HandlerTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    saved_lists_ = SNumberList;
    SNumberList = {};
    // handler_entry_clear takes just a row index, so the pool has to be attached before the rows
    // are cleared.
    drmTimerSetting.pExeQue = pool_;
    for (int i = 0; i < kHandlerPoolRows; ++i) handler_entry_clear(i);
    // -1 marks an empty list, because 0 is a valid row index.
    for (std::int16_t& head : drmTimerSetting.list_heads) head = -1;
    for (HandlerCursor& c : drmTimerSetting.cursors) c = {-1, -1};
    drmTimerSetting.list_changed = 0;
    tovi_sim::make_semaphore(kHandlerSemaphore, 1);
    tovi_sim::make_semaphore(kAsyncQueueSemaphore, 1);
    std::vector<qvscript::Entry> entries;
    // 1005 has an empty program: it only has to exist, so that script 5 can be registered as 1005
    // when it is listed as an rb script.
    for (const auto& [number, program] : std::vector<std::pair<int, std::string>>{
             {5, kCount100}, {6, kCount101}, {7, kCount100}, {8, kCount100}, {1005, ""}}) {
      std::vector<std::uint8_t> code;
      std::string error;
      ASSERT_TRUE(qvscript::assemble(program, &code, &error)) << error;
      entries.push_back({static_cast<std::uint16_t>(number), code});
    }
    install_member(qvscript::build_member(entries));
  }

  void TearDown() override {
    drmTimerSetting.pExeQue = nullptr;
    for (std::int16_t& head : drmTimerSetting.list_heads) head = -1;
    for (HandlerCursor& c : drmTimerSetting.cursors) c = {-1, -1};
    drmTimerSetting.list_changed = 0;
    // The head moves on before its node is freed, because next lies inside that node.
    while (ScriptAsyncNode* node = task2_param_inf.first) {
      task2_param_inf.first = node->next;
      f_free(node);
    }
    task2_param_inf.last = nullptr;
    SNumberList = saved_lists_;
    ScriptTest::TearDown();
  }

  // The script numbers of a list, from its head along the next links.
  static std::vector<int> list(int n) {
    std::vector<int> out;
    // The limit of 200, twice the rows of the pool, ends the loop when broken links form a ring.
    for (std::int16_t e = drmTimerSetting.list_heads[n]; e != -1 && out.size() < 200;
         e = drmTimerSetting.pExeQue[e].next) {
      out.push_back(drmTimerSetting.pExeQue[e].script);
    }
    return out;
  }

  static int used_rows() {
    int n = 0;
    for (int i = 0; i < kHandlerPoolRows; ++i) {
      const HandlerEntry& e = drmTimerSetting.pExeQue[i];
      // A row counts as used while it is linked. A list's only row has next -1 but prev 0, so both
      // links are tested.
      if (e.prev != -1 || e.next != -1) ++n;
    }
    return n;
  }

  static std::vector<int> queued() {
    std::vector<int> out;
    for (const ScriptAsyncNode* n = task2_param_inf.first; n != nullptr; n = n->next) {
      out.push_back(n->request.number);
    }
    return out;
  }

  HandlerEntry pool_[kHandlerPoolRows] = {};
  ScriptNumberLists saved_lists_{};
};

#endif
