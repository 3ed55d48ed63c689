// Checks the mruby build the runtime links: an image compiled by our mrbc loads from memory and
// calls C++ module functions, and the library behaves as its configuration macros promise
// (full 64-bit floats, 32-bit integers, raises that unwind C++ frames, the fetch hook).
#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/gc.h>
#include <mruby/hash.h>
#include <mruby/irep.h>
#include <mruby/string.h>
#include <mruby/throw.h>
#include <mruby/variable.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>
#include "test_paths.h"

static_assert(sizeof(mrb_int) == 4, "mruby must be built with MRB_INT32");
static_assert(sizeof(mrb_float) == 8);

namespace {

int g_guards_destroyed = 0;

struct Guard {
  ~Guard() { ++g_guards_destroyed; }
};

mrb_value ProbeAdd(mrb_state* mrb, mrb_value) {
  mrb_int a = 0;
  mrb_int b = 0;
  mrb_get_args(mrb, "ii", &a, &b);
  return mrb_int_value(mrb, a + b);
}

mrb_value ProbeEcho(mrb_state* mrb, mrb_value) {
  mrb_value v;
  mrb_get_args(mrb, "o", &v);
  return v;
}

// Raises with a C++ object alive in this frame; the raise must run its destructor.
mrb_value ProbeRaiseGuarded(mrb_state* mrb, mrb_value) {
  const char* message = nullptr;
  mrb_get_args(mrb, "z", &message);
  Guard guard;
  mrb_raise(mrb, E_RUNTIME_ERROR, message);
}

struct FetchLog {
  long count = 0;
  long pc_outside_irep = 0;
};

void CountFetch(mrb_state* mrb, const mrb_irep* irep, const mrb_code* pc, mrb_value*) {
  auto* log = static_cast<FetchLog*>(mrb->ud);
  ++log->count;
  if (pc < irep->iseq || pc >= irep->iseq + irep->ilen) ++log->pc_outside_irep;
}

std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MrubyBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    mrb_ = mrb_open();
    ASSERT_NE(mrb_, nullptr);
    RClass* probe = mrb_define_module(mrb_, "QvProbe");
    mrb_define_module_function(mrb_, probe, "add", ProbeAdd, MRB_ARGS_REQ(2));
    mrb_define_module_function(mrb_, probe, "echo", ProbeEcho, MRB_ARGS_REQ(1));
    mrb_define_module_function(mrb_, probe, "raise_guarded", ProbeRaiseGuarded, MRB_ARGS_REQ(1));

    // The runtime loads images from memory; an exact-size heap copy stands for that.
    const std::vector<uint8_t> image = ReadFile(QV_PROBE_IMAGE);
    ASSERT_FALSE(image.empty()) << QV_PROBE_IMAGE;
    const mrb_value loaded = mrb_load_irep_buf(mrb_, image.data(), image.size());
    ASSERT_EQ(mrb_->exc, nullptr) << PendingException();
    ASSERT_TRUE(mrb_symbol_p(loaded));
    EXPECT_STREQ(mrb_sym_name(mrb_, mrb_symbol(loaded)), "loaded");
  }

  void TearDown() override {
    if (mrb_ != nullptr) mrb_close(mrb_);
  }

  mrb_value Call(const char* method, std::initializer_list<mrb_value> args = {}) {
    return mrb_funcall_argv(mrb_, mrb_top_self(mrb_), mrb_intern_cstr(mrb_, method),
                            static_cast<mrb_int>(args.size()), args.begin());
  }

  std::string String(mrb_value v) {
    if (!mrb_string_p(v)) return "<not a String>";
    return std::string(RSTRING_PTR(v), RSTRING_LEN(v));
  }

  std::string PendingException() {
    if (mrb_->exc == nullptr) return "";
    return String(mrb_inspect(mrb_, mrb_obj_value(mrb_->exc)));
  }

  mrb_state* mrb_ = nullptr;
};

TEST_F(MrubyBuild, ScriptCallsModuleFunctionDefinedInCpp) {
  const mrb_value sum = Call("call_cpp_add");
  ASSERT_EQ(mrb_->exc, nullptr) << PendingException();
  ASSERT_TRUE(mrb_integer_p(sum));
  EXPECT_EQ(mrb_integer(sum), 42);
}

TEST_F(MrubyBuild, FloatsKeepAllSixtyFourBits) {
  const uint64_t patterns[] = {
      0x7FFFFFFFFFFFFFFFull,  // NaN with every payload bit set
      0xFFFFFFFFFFFFFFFFull,  // the all-ones NaN (a vacant macro variable)
      0x7FF8000000000001ull,  // quiet NaN, lowest payload bit
      0x0000000000000001ull,  // smallest subnormal
      0x3FB999999999999Aull,  // 0.1
  };
  for (const uint64_t bits : patterns) {
    SCOPED_TRACE(testing::Message() << std::hex << bits);
    const mrb_value result =
        Call("float_roundtrip", {mrb_float_value(mrb_, std::bit_cast<double>(bits))});
    ASSERT_EQ(mrb_->exc, nullptr) << PendingException();
    ASSERT_TRUE(mrb_array_p(result));
    ASSERT_EQ(RARRAY_LEN(result), 2);
    const mrb_value echoed = mrb_ary_ref(mrb_, result, 0);
    const mrb_value sum = mrb_ary_ref(mrb_, result, 1);
    ASSERT_TRUE(mrb_float_p(echoed));
    ASSERT_TRUE(mrb_float_p(sum));
    EXPECT_EQ(std::bit_cast<uint64_t>(mrb_float(echoed)), bits);
    EXPECT_EQ(std::bit_cast<uint64_t>(mrb_float(sum)), 0x3FD3333333333334ull);  // 0.1 + 0.2
  }
}

TEST_F(MrubyBuild, IntegersAreThirtyTwoBit) {
  constexpr mrb_int kMax = std::numeric_limits<int32_t>::max();
  const mrb_value below = Call("add_one", {mrb_int_value(mrb_, kMax - 1)});
  ASSERT_TRUE(mrb_integer_p(below)) << PendingException();
  EXPECT_EQ(mrb_integer(below), kMax);

  const mrb_value past = Call("add_one", {mrb_int_value(mrb_, kMax)});
  EXPECT_EQ(String(past), "integer overflow");
}

TEST_F(MrubyBuild, RaiseUnwindsCppFrames) {
  g_guards_destroyed = 0;
  // Rescued in the script.
  EXPECT_EQ(String(Call("rescue_cpp_raise")), "boom");
  EXPECT_EQ(mrb_->exc, nullptr) << PendingException();
  EXPECT_EQ(g_guards_destroyed, 1);

  // Not rescued: the call returns with the exception pending.
  const mrb_value probe = mrb_obj_value(mrb_module_get(mrb_, "QvProbe"));
  const mrb_value message = mrb_str_new_cstr(mrb_, "unrescued");
  mrb_funcall_argv(mrb_, probe, mrb_intern_cstr(mrb_, "raise_guarded"), 1, &message);
  ASSERT_NE(mrb_->exc, nullptr);
  EXPECT_STREQ(mrb_obj_classname(mrb_, mrb_obj_value(mrb_->exc)), "RuntimeError");
  EXPECT_EQ(g_guards_destroyed, 2);

  // The state stays usable.
  mrb_->exc = nullptr;
  const mrb_value sum = Call("call_cpp_add");
  ASSERT_TRUE(mrb_integer_p(sum)) << PendingException();
  EXPECT_EQ(mrb_integer(sum), 42);
}

TEST_F(MrubyBuild, CodeFetchHookSeesEveryInstruction) {
  FetchLog log;
  mrb_->ud = &log;
  mrb_->code_fetch_hook = CountFetch;

  ASSERT_EQ(mrb_integer(Call("spin", {mrb_int_value(mrb_, 10)})), 10);
  const long short_run = log.count;
  log.count = 0;
  ASSERT_EQ(mrb_integer(Call("spin", {mrb_int_value(mrb_, 1010)})), 1010);
  const long long_run = log.count;
  mrb_->code_fetch_hook = nullptr;

  EXPECT_GT(short_run, 10);
  // At least a compare, a branch and an add for each of the 1000 extra iterations.
  EXPECT_GE(long_run - short_run, 3000);
  EXPECT_EQ(log.pc_outside_irep, 0);
}

}  // namespace

// An allocator that refuses what would take the live bytes past a cap and
// knows the size of every block it gave.
struct CappedHeap {
  std::map<void*, std::size_t> blocks;
  std::size_t live = 0;
  std::size_t cap = SIZE_MAX;
  // Refuse every new block (a block grown in place is still given).
  bool refuse_new = false;
  // Refuse this many of the next requests for a new or larger block.
  int refuse_next = 0;
  // Refuse the next request to grow this block, once.
  void* refuse_growth_of = nullptr;
};

// Whether p lies inside a block the allocator gave and has not taken back.
bool InLiveBlock(const CappedHeap& heap, const void* p) {
  auto after = heap.blocks.upper_bound(const_cast<void*>(p));
  if (after == heap.blocks.begin()) return false;
  const auto block = std::prev(after);
  return static_cast<const char*>(p) < static_cast<const char*>(block->first) + block->second;
}

void* CappedAlloc(mrb_state*, void* p, size_t size, void* ud) {
  auto* heap = static_cast<CappedHeap*>(ud);
  if (heap->refuse_new && p == nullptr && size != 0) return nullptr;
  if (heap->refuse_next > 0 && size != 0 && (p == nullptr || size > heap->blocks.at(p))) {
    --heap->refuse_next;
    return nullptr;
  }
  if (p != nullptr && p == heap->refuse_growth_of && size > heap->blocks.at(p)) {
    heap->refuse_growth_of = nullptr;
    return nullptr;
  }
  const std::size_t old = p != nullptr ? heap->blocks.at(p) : 0;
  if (size == 0) {
    heap->blocks.erase(p);
    heap->live -= old;
    std::free(p);
    return nullptr;
  }
  if (size > old && heap->live - old + size > heap->cap) return nullptr;
  void* q = std::realloc(p, size);
  if (q == nullptr) return nullptr;
  if (p != nullptr) heap->blocks.erase(p);
  heap->blocks[q] = size;
  heap->live = heap->live - old + size;
  return q;
}

// A state on its own capped allocator, closed with it.
struct CappedState {
  CappedHeap heap;
  mrb_state* mrb = mrb_open_allocf(CappedAlloc, &heap);
  CappedState() = default;
  CappedState(const CappedState&) = delete;
  CappedState& operator=(const CappedState&) = delete;
  ~CappedState() {
    if (mrb != nullptr) mrb_close(mrb);
  }
};

// Runs body with mruby's raise caught: false when it raised.
template <typename Body>
bool RunCaught(mrb_state* mrb, Body body) {
  mrb_jmpbuf c_jmp;
  mrb_jmpbuf* prev = mrb->jmp;
  bool done = false;
  MRB_TRY(&c_jmp) {
    mrb->jmp = &c_jmp;
    body();
    done = true;
  }
  MRB_CATCH(&c_jmp) {}
  MRB_END_EXC(&c_jmp);
  mrb->jmp = prev;
  mrb->exc = nullptr;
  return done;
}

// mrb_gc_protect with its raise caught: false when it raised.
bool ProtectCaught(mrb_state* mrb, mrb_value v) {
  return RunCaught(mrb, [&] { mrb_gc_protect(mrb, v); });
}

// The GC arena grows when a protect takes its last free slot; when memory is
// short for its larger block the protect raises, the object comes out again
// and the arena keeps the capacity of the block it has, so that the protects
// after it write inside it.
TEST(MrubyArena, KeepsItsCapacityWhenItCannotGrow) {
  CappedHeap heap;
  mrb_state* mrb = mrb_open_allocf(CappedAlloc, &heap);
  ASSERT_NE(mrb, nullptr);
  mrb_value text = mrb_str_new_lit(mrb, "kept");
  while (mrb->gc.arena_idx + 1 < mrb->gc.arena_capa) mrb_gc_protect(mrb, text);
  const int capa = mrb->gc.arena_capa;
  const int used = mrb->gc.arena_idx;
  heap.cap = heap.live;
  EXPECT_FALSE(ProtectCaught(mrb, text));
  EXPECT_EQ(mrb->gc.arena_capa, capa);
  EXPECT_EQ(mrb->gc.arena_idx, used);
  EXPECT_GE(heap.blocks.at(mrb->gc.arena), sizeof(RBasic*) * static_cast<std::size_t>(mrb->gc.arena_capa));
  // With memory again, the arena grows and takes every protect.
  heap.cap = SIZE_MAX;
  while (mrb->gc.arena_idx < capa + 10) mrb_gc_protect(mrb, text);
  EXPECT_GT(mrb->gc.arena_capa, capa);
  EXPECT_GE(heap.blocks.at(mrb->gc.arena), sizeof(RBasic*) * static_cast<std::size_t>(mrb->gc.arena_capa));
  mrb_close(mrb);
}

// An object that only a C local holds, protected when the arena is full: it
// is in the arena before the arena grows, so the collection that a refused
// growth runs keeps it. mruby grew the arena first, and that collection freed
// the object it was about to protect.
TEST(MrubyArena, HoldsTheObjectItProtectsWhileItGrows) {
  CappedHeap heap;
  mrb_state* mrb = mrb_open_allocf(CappedAlloc, &heap);
  ASSERT_NE(mrb, nullptr);
  mrb_value kept = mrb_str_new_lit(mrb, "kept");
  mrb_gc_register(mrb, kept);
  const int arena = mrb_gc_arena_save(mrb);
  mrb_value loose = mrb_str_new_lit(mrb, "held by a C local alone, past an embedded string");
  mrb_gc_arena_restore(mrb, arena);
  while (mrb->gc.arena_idx + 1 < mrb->gc.arena_capa) mrb_gc_protect(mrb, kept);
  heap.refuse_next = 1;
  EXPECT_TRUE(ProtectCaught(mrb, loose));
  EXPECT_EQ(heap.refuse_next, 0) << "the arena did not grow";
  ASSERT_EQ(mrb_type(loose), MRB_TT_STRING);
  EXPECT_EQ(std::string(RSTRING_PTR(loose), RSTRING_LEN(loose)),
            "held by a C local alone, past an embedded string");
  mrb_gc_unregister(mrb, kept);
  mrb_close(mrb);
}

// A new object whose protect grows the arena, made on a heap page of its own
// (every other page full), with the arena's first request for its larger
// block refused: the collection that the refusal runs sees the object in the
// arena, whole, and keeps its page. mruby protected the object before making
// it and grew the arena before putting it in: that collection found a page of
// free slots only and freed it, and the object was made in the freed page.
TEST(MrubyArena, HoldsANewObjectWhileItGrowsForIt) {
  CappedState state;
  CappedHeap& heap = state.heap;
  mrb_state* mrb = state.mrb;
  ASSERT_NE(mrb, nullptr);
  const mrb_value kept = mrb_ary_new(mrb);
  mrb_gv_set(mrb, mrb_intern_lit(mrb, "$kept"), kept);
  mrb_full_gc(mrb);
  // Every slot of every heap page holds a live object.
  while (mrb->gc.free_heaps != nullptr) {
    const int arena = mrb_gc_arena_save(mrb);
    mrb_ary_push(mrb, kept, mrb_str_new_lit(mrb, "k"));
    mrb_gc_arena_restore(mrb, arena);
  }
  // The arena filled up to the protect that grows it, which is refused.
  heap.refuse_next = 2;
  while (ProtectCaught(mrb, kept)) {
  }
  ASSERT_EQ(heap.refuse_next, 0);
  ASSERT_EQ(mrb->gc.free_heaps, nullptr);
  const int capa = mrb->gc.arena_capa;
  heap.refuse_growth_of = mrb->gc.arena;
  RBasic* made = mrb_obj_alloc(mrb, MRB_TT_OBJECT, mrb->object_class);
  EXPECT_EQ(heap.refuse_growth_of, nullptr) << "the arena did not grow";
  EXPECT_GT(mrb->gc.arena_capa, capa);
  ASSERT_TRUE(InLiveBlock(heap, made)) << "the new object lies in a heap page the collection freed";
  EXPECT_EQ(made->tt, MRB_TT_OBJECT);
  EXPECT_EQ(made->c, mrb->object_class);
  EXPECT_EQ(mrb_type(mrb_obj_dup(mrb, mrb_obj_value(made))), MRB_TT_OBJECT);
}

// Whether an array hash's block holds every entry it uses (a table hash:
// true). The entries of an array hash lie in one block of the allocator.
bool ArrayHashInItsBlock(const CappedHeap& heap, mrb_value hash) {
  const RHash* h = mrb_hash_ptr(hash);
  if ((h->flags & MRB_HASH_HT) != 0) return true;
  const std::size_t entry = 2 * sizeof(mrb_value);
  const auto block = heap.blocks.find(h->hsh.ea);
  return block != heap.blocks.end() && block->second >= h->ea_n_used * entry &&
         block->second >= h->ea_capa * entry;
}

// A hash of 16 pairs becomes a table hash at its 17th key; when the table's
// block cannot be had the insert raises and the hash stays the array hash it
// was, with every pair, and goes on past 26 pairs whole. mruby marked it a
// table hash before the table was there, still pointing at its freed entry
// array, and the collection that a failed allocation runs crashed on it; then
// it kept the larger array of the table it could not make as an array hash,
// took pairs into it up to its 25 slots without trying the table again, and
// at the 26th shrank it to 16 slots and wrote past them.
TEST(MrubyHash, StaysWholeWhenItsTableCannotBeMade) {
  CappedHeap heap;
  mrb_state* mrb = mrb_open_allocf(CappedAlloc, &heap);
  ASSERT_NE(mrb, nullptr);
  mrb_value hash = mrb_hash_new(mrb);
  mrb_gc_register(mrb, hash);
  for (int i = 0; i < 16; ++i) mrb_hash_set(mrb, hash, mrb_fixnum_value(i), mrb_fixnum_value(i));
  heap.refuse_new = true;
  const bool done =
      RunCaught(mrb, [&] { mrb_hash_set(mrb, hash, mrb_fixnum_value(16), mrb_fixnum_value(16)); });
  heap.refuse_new = false;
  EXPECT_FALSE(done);
  mrb_full_gc(mrb);
  EXPECT_EQ(mrb_hash_size(mrb, hash), 16);
  EXPECT_TRUE(ArrayHashInItsBlock(heap, hash));
  for (int i = 0; i < 16; ++i) {
    const mrb_value v = mrb_hash_get(mrb, hash, mrb_fixnum_value(i));
    EXPECT_TRUE(mrb_fixnum_p(v) && mrb_fixnum(v) == i) << i;
  }
  // With memory again the hash takes 24 more pairs; an array hash's entries
  // stay in its block at every step.
  for (int i = 16; i < 40; ++i) {
    mrb_hash_set(mrb, hash, mrb_fixnum_value(i), mrb_fixnum_value(i));
    ASSERT_TRUE(ArrayHashInItsBlock(heap, hash)) << "pairs: " << i + 1;
  }
  mrb_full_gc(mrb);
  EXPECT_EQ(mrb_hash_size(mrb, hash), 40);
  for (int i = 0; i < 40; ++i) {
    const mrb_value v = mrb_hash_get(mrb, hash, mrb_fixnum_value(i));
    EXPECT_TRUE(mrb_fixnum_p(v) && mrb_fixnum(v) == i) << i;
  }
  mrb_gc_unregister(mrb, hash);
  mrb_close(mrb);
}
