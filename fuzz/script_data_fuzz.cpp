// script_data_fuzz.cpp - fuzz target of the script data member and the script
// lists: the input is "QVScript.Dat", optionally followed by "RBScript.lst"
// and "TMScript.lst" (see kMemberSeparator). The start-up cache, lookups by
// number and a run of the bytecode scripts it names, and both lists are read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/archive.h"
#include "clock_budget.h"
#include "fuzz_support.h"
#include "script/bytecode.h"
#include "script/script_data.h"
#include "script/script_values.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

using qvfuzz::check;


// The next pointer is read before the node is freed, and the image goes first because it is a
// separate block reached only through its node. The head moves on with each step, so the list ends
// null.
void free_cache() {
  while (g_pScriptCacheList != nullptr) {
    ScriptCacheNode* next = g_pScriptCacheList->next;
    f_free(g_pScriptCacheList->image);
    f_free(g_pScriptCacheList);
    g_pScriptCacheList = next;
  }
}

// Either array may be null when its list was not loaded, hence the test. Clearing the whole struct
// afterwards drops the counts together with the freed pointers.
void free_lists() {
  for (std::uint16_t* p : {SNumberList.rb_numbers, SNumberList.tm_numbers}) {
    if (p != nullptr) f_free(p);
  }
  SNumberList = {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::fresh_controller();
  const std::vector<std::string_view> pieces = qvfuzz::split_members(data, size);
  // The first piece is taken without a size test, so this relies on the split giving at least one
  // piece even for empty input.
  std::vector<qvfuzz::Member> members = {{"QVSCRIPT.DAT", pieces[0]}};
  if (pieces.size() > 1) members.push_back({"RBSCRIPT.LST", pieces[1]});
  if (pieces.size() > 2) members.push_back({"TMSCRIPT.LST", pieces[2]});
  qvfuzz::install_members(members);

  qvfuzz::run_to_stop([] { script_cache_load(); });
  for (const ScriptCacheNode* n = g_pScriptCacheList; n != nullptr; n = n->next) {
    check(n->number >= 1000, "the cache holds mruby scripts only");
    check(n->length <= pieces[0].size(), "a cached image lies inside the member");
  }
  ScriptWork work{};
  script_work_set(&work, 0);
  qvs_stack_alloc(0);
  qvfuzz::clock_budget_start();
  // The numbers straddle 1000, the lowest number the cache check above accepts: 999 is looked up
  // and run as bytecode, while 1000 and 1001 are only looked up. The run does not depend on what
  // the lookup answered.
  for (int number : {0, 1, 2, 7, 999, 1000, 1001}) {
    qvfuzz::run_to_stop([number] {
      const int found = script_file_find(number, 0);
      check(found == 0 || found == 3, "a lookup answers 0 or 3");
      if (number < 1000) run_qv_bytecode(number, 0);
    });
  }
  qvfuzz::run_to_stop([] {
    for (int list : {kRbScriptList, kTmScriptList}) {
      const int r = script_lists_load(list);
      check(r == 0 || r == 9999 || r == -2, "a list load answers 0, 9999 or -2");
    }
  });
  check(SNumberList.rb_count == 0 || SNumberList.rb_numbers != nullptr, "a list has its numbers");
  for (int n : {0, 1, 5, 999}) script_list_find(kRbScriptList, n);
  // The work area is a local of this function, so its registration is withdrawn before the
  // function returns.
  script_work_set(nullptr, 0);
  free_cache();
  free_lists();
  return 0;
}
