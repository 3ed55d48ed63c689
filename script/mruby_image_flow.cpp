// mruby_image_flow.cpp - the kind flow of the instruction check: which kinds
// of value each register of an irep record may hold at each instruction,
// and whether every instruction finds there what the VM trusts it to find.
//
// A register holds one of three things. A value a script may handle (nil,
// a class, an array, a string, an exception a rescue handler caught, ...).
// One of two values mruby keeps for itself: the procedure OP_METHOD makes,
// whose class OP_DEF clears when it makes it a method, and what OP_EXCEPT
// hands an ensure handler, which may be a break object with no class at
// all; used as a value either ends in a NULL dereference. Or something not
// written on every path into the instruction: a register a callee's frame
// overlaid (a call's frame starts at its receiver), one past the record's
// own count, or one the frame never set. Every instruction reads only
// values, but where mrbc itself reads a kept value (OP_DEF the procedure,
// OP_RAISEIF what OP_EXCEPT gave) or trusts a value's kind (a class for
// OP_DEF and OP_EXEC, an array for OP_ARYPUSH, a string for OP_STRCAT, the
// packed arguments of a call).
//
// The locals (self, the arguments and the local variables, below the
// record's local count) are values at every instruction: a block may
// write them through its environment under any call, so a kept value or a
// callee's frame never goes there. Only the optional arguments a caller
// did not pass stay unset until their initializers have run.
//
// The flow joins the kinds of every way into an instruction until nothing
// changes: the fall-through and the jumps; each catch handler from every
// instruction it covers that may raise, with the registers that
// instruction may have changed before raising; and each target of an
// unwinding jump from every OP_RAISEIF that may pass a break object on
// (the jump goes on there once the ensure handlers it left have run).
// The ways in through a handler are kept apart from the others as long as
// the register its OP_EXCEPT wrote holds what was raised: mrbc ends an
// ensure handler with OP_RAISEIF of that register, which goes on past it
// only when nothing was raised, so what a raise left in the registers
// never reaches the code after it.
#include <mruby.h>
#include <mruby/dump.h>
#include <mruby/opcode.h>
#include <mruby/proc.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "script/mruby_image_check_internal.h"

namespace {

// Kinds of value a register may hold at an instruction, as a set of bits.
using ImgKinds = std::uint16_t;
constexpr ImgKinds kImgNil = 1 << 0;
constexpr ImgKinds kImgClass = 1 << 1;  // a class or module
constexpr ImgKinds kImgProc = 1 << 2;   // the procedure of a block or lambda
constexpr ImgKinds kImgArray = 1 << 3;
constexpr ImgKinds kImgHash = 1 << 4;
constexpr ImgKinds kImgString = 1 << 5;
constexpr ImgKinds kImgException = 1 << 6;  // what a rescue handler caught
constexpr ImgKinds kImgOther = 1 << 7;      // any other value
// A block's register never written since it began: nil when the VM yields
// to the block; mrbc reads one for the value of `r = local` with r an outer
// variable (it folds the copy into OP_SETUPVAR).
constexpr ImgKinds kImgFromCaller = 1 << 8;
constexpr ImgKinds kImgValue = 0x1ff;     // any value a script may handle
constexpr ImgKinds kImgMethod = 1 << 9;   // the procedure OP_METHOD makes
constexpr ImgKinds kImgUnwind = 1 << 10;  // what OP_EXCEPT hands an ensure handler
constexpr ImgKinds kImgUnset = 1 << 11;   // not written on every path

// A catch handler: type (1), begin (4), end (4), target (4).
constexpr std::uint32_t kImgHandlerSize = 13;
enum : std::uint8_t { kImgCatchRescue = 0, kImgCatchEnsure = 1 };
// The entry of an optional argument in the jump table after OP_ENTER.
constexpr std::uint32_t kImgJumpSize = 3;
// The most register kinds the flow keeps (instructions times registers),
// and the most (instruction, covering handler) pairs; our scripts stay far
// below both.
constexpr std::size_t kImgFlowCellsMax = std::size_t{16} << 20;
constexpr std::size_t kImgCoverMax = std::size_t{4} << 20;
// The most register kinds the visits of one record may go through before
// the flow settles: the largest record of mruby's own test suite needs
// under 300,000, so only a record built to settle slowly comes near it.
constexpr std::size_t kImgFlowWorkMax = std::size_t{64} << 20;

// Which registers hold what a handler's OP_EXCEPT took from a raise, one
// bit per register an OP_EXCEPT writes (the first 63 of them), and a bit
// for the way into a handler, before its OP_EXCEPT has run. The kinds of an
// instruction are kept per such set (a few at most; more join the empty
// set, which knows nothing of the registers).
using ImgCaught = std::uint64_t;
constexpr ImgCaught kImgRaised = ImgCaught{1} << 63;
constexpr int kImgCaughtRegsMax = 63;
constexpr std::size_t kImgStatesMax = 8;

struct ImgHandler {
  std::uint8_t type;
  std::uint32_t begin, end, target;
};

ImgHandler img_handler(const ImgCode& code, std::uint16_t n) {
  const std::uint8_t* h = code.handlers + kImgHandlerSize * n;
  return {h[0], bin_to_uint32(h + 1), bin_to_uint32(h + 5), bin_to_uint32(h + 9)};
}

std::uint32_t img_jump_target(const ImgInsn& insn, std::uint32_t offset) {
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(insn.next) +
                                    static_cast<std::int16_t>(static_cast<std::uint16_t>(offset)));
}

// Whether the registers r .. r+count-1 hold only `allowed` kinds.
bool img_holds(const ImgKinds* t, std::uint32_t r, std::uint32_t count, ImgKinds allowed) {
  for (std::uint32_t k = 0; k < count; ++k) {
    if ((t[r + k] & ~allowed) != 0) return false;
  }
  return true;
}

// Instructions whose frame for a method call starts at R[a]: the callee
// may leave anything in the registers from there up.
bool img_calls_in_frame(std::uint8_t op) {
  if (img_binary_operator(op)) return true;
  switch (op) {
    case OP_SEND:
    case OP_SENDB:
    case OP_SSEND:
    case OP_SSENDB:
    case OP_SUPER:
    case OP_EXEC:
    case OP_GETIDX:
    case OP_SETIDX:
    case OP_ADDI:
    case OP_SUBI:
      return true;
    default:
      return false;
  }
}

// Instructions that never raise nor unwind: they neither allocate nor call.
bool img_never_raises(std::uint8_t op) {
  if (img_loads_integer(op)) return true;
  switch (op) {
    case OP_NOP:
    case OP_MOVE:
    case OP_LOADSYM:
    case OP_LOADNIL:
    case OP_LOADSELF:
    case OP_LOADT:
    case OP_LOADF:
    case OP_JMP:
    case OP_JMPIF:
    case OP_JMPNOT:
    case OP_JMPNIL:
    case OP_EXCEPT:
    case OP_GETUPVAR:
    case OP_SETUPVAR:
    case OP_OCLASS:
    case OP_AREF:
      return true;
    default:
      return false;
  }
}

class ImgFlow {
 public:
  ImgFlow(const ImgCode& code, const std::vector<std::uint8_t>& starts)
      : code_(code), starts_(starts), slots_(std::size_t{code.nregs} + 1) {}

  bool run() {
    return index_instructions() && read_handlers() && read_enter() && enter_frame() && solve();
  }

 private:
  // The kinds of the registers at an instruction for one set of caught
  // registers (`kinds` indexes kinds_), and whether it waits in work_.
  struct State {
    ImgCaught caught;
    std::size_t kinds;
    bool queued;
  };

  // ---- set-up phases ----

  // Numbers the instruction starts in sequence order.
  bool index_instructions() {
    index_.assign(code_.ilen, 0);
    for (std::uint32_t at = 0; at < code_.ilen; ++at) {
      if (starts_[at] == 0) continue;
      index_[at] = static_cast<std::uint32_t>(order_.size());
      order_.push_back(at);
    }
    if (order_.size() > kImgFlowCellsMax / slots_) return false;
    states_.assign(order_.size(), {});
    return true;
  }

  // The handlers each instruction lies under, what the OP_EXCEPT at each
  // handler's target takes, the bits of the registers those write, and the
  // targets of the unwinding jumps.
  bool read_handlers() {
    except_.assign(order_.size(), 0);
    std::vector<std::uint32_t> count(order_.size() + 1, 0);
    std::size_t pairs = 0;
    for (std::uint16_t n = 0; n < code_.clen; ++n) {
      const ImgHandler h = img_handler(code_, n);
      except_[index_[h.target]] |= h.type == kImgCatchEnsure ? kImgUnwind : kImgException;
      for (std::uint32_t i = first_at_or_after(h.begin); i < order_.size() && order_[i] < h.end;
           ++i) {
        if (++pairs > kImgCoverMax) return false;
        ++count[i + 1];
      }
    }
    // Each instruction's handlers, in one table (cover_first_ indexes it).
    cover_first_.assign(order_.size() + 1, 0);
    for (std::size_t i = 0; i < order_.size(); ++i) {
      cover_first_[i + 1] = cover_first_[i] + count[i + 1];
    }
    covers_.assign(pairs, 0);
    std::vector<std::uint32_t> fill(cover_first_.begin(), cover_first_.end() - 1);
    for (std::uint16_t n = 0; n < code_.clen; ++n) {
      const ImgHandler h = img_handler(code_, n);
      for (std::uint32_t i = first_at_or_after(h.begin); i < order_.size() && order_[i] < h.end;
           ++i) {
        covers_[fill[i]++] = h.target;
      }
    }
    caught_bit_.assign(slots_, 0);
    int bits = 0;
    ImgInsn insn{};
    for (std::size_t i = 0; i < order_.size(); ++i) {
      img_decode(code_, order_[i], insn);
      if (insn.op == OP_JMPUW) unwind_targets_.push_back(img_jump_target(insn, insn.a));
      if (insn.op == OP_EXCEPT && except_[i] != 0 && caught_bit_[insn.a] == 0 &&
          bits < kImgCaughtRegsMax) {
        caught_bit_[insn.a] = ImgCaught{1} << bits++;
      }
    }
    return true;
  }

  std::uint32_t first_at_or_after(std::uint32_t pos) const {
    return pos < code_.ilen ? index_[pos] : static_cast<std::uint32_t>(order_.size());
  }

  // With optional arguments, OP_ENTER goes on at one entry of its jump
  // table, and the initializers of the arguments not passed run from the
  // table's targets up to the target of its last entry, where the body
  // starts. In between, the arguments still to come are unset.
  bool read_enter() {
    ImgInsn insn{};
    img_decode(code_, 0, insn);
    if (insn.op != OP_ENTER) return true;
    const std::uint32_t optional = MRB_ASPEC_OPT(insn.a);
    if (optional == 0) return true;
    ImgInsn last{};
    img_decode(code_, insn.next + kImgJumpSize * optional, last);
    initializers_begin_ = insn.next;
    initializers_end_ = img_jump_target(last, last.a);
    return true;
  }

  // The kinds at the first instruction: self a value; the others nil where
  // the VM clears the frame, what the caller left in a block's, and unset
  // in a method's (OP_ENTER then sets the arguments and locals).
  bool enter_frame() {
    std::vector<ImgKinds> entry(slots_, kImgUnset);
    entry[0] = kImgValue;
    const ImgKinds past_self = code_.entry == ImgEntry::kMethod  ? kImgUnset
                               : code_.entry == ImgEntry::kBlock ? kImgFromCaller
                                                                 : kImgNil;
    for (std::size_t r = 1; r < code_.nregs; ++r) entry[r] = past_self;
    return join(0, entry.data(), 0);
  }

  // ---- the fixed point ----

  bool solve() {
    std::size_t spent = 0;
    while (!work_.empty()) {
      if ((spent += slots_) > kImgFlowWorkMax) return false;
      const auto [i, k] = work_.back();
      work_.pop_back();
      if (!visit(i, k)) return false;
    }
    return true;
  }

  // One instruction with the kinds it may meet: its reads checked, its
  // kinds passed on to every way out.
  bool visit(std::uint32_t i, std::size_t k) {
    const std::uint32_t at = order_[i];
    ImgInsn insn{};
    img_decode(code_, at, insn);
    const ImgCaught caught = states_[i][k].caught;
    in_.assign(kinds_.begin() + static_cast<std::ptrdiff_t>(states_[i][k].kinds),
               kinds_.begin() + static_cast<std::ptrdiff_t>(states_[i][k].kinds + slots_));
    states_[i][k].queued = false;
    if (!locals_set(at, in_.data())) return false;
    out_ = in_;
    ImgCaught out_caught = caught;
    if (!step(insn, i, out_.data(), out_caught)) return false;
    settle(insn, out_.data());
    if (!successors(insn, out_.data(), out_caught)) return false;
    if (!img_never_raises(insn.op) && !to_handlers(insn, i, in_.data(), caught)) return false;
    if (insn.op == OP_RAISEIF && (in_[insn.a] & kImgUnwind) != 0) {
      for (std::uint32_t target : unwind_targets_) {
        if (!join(target, out_.data(), 0)) return false;
      }
    }
    return true;
  }

  // Outside the optional arguments' initializers no local is unset, so
  // that no block nor evaluated text meets one in the frame's environment.
  bool locals_set(std::uint32_t at, const ImgKinds* in) const {
    if (at == 0 || (at >= initializers_begin_ && at < initializers_end_)) return true;
    return img_holds(in, 0, code_.nlocals, kImgValue);
  }

  // Joins `state` into the kinds at instruction start `at` for the caught
  // set; queues that state when it grew. False past the flow's room.
  bool join(std::uint32_t at, const ImgKinds* state, ImgCaught caught) {
    const std::uint32_t i = index_[at];
    std::vector<State>& at_states = states_[i];
    std::size_t k = 0;
    while (k < at_states.size() && at_states[k].caught != caught) ++k;
    if (k == at_states.size() && k >= kImgStatesMax && caught != 0) return join(at, state, 0);
    bool grew = false;
    if (k == at_states.size()) {
      if (kinds_.size() + slots_ > kImgFlowCellsMax) return false;
      at_states.push_back({caught, kinds_.size(), false});
      kinds_.insert(kinds_.end(), state, state + slots_);
      grew = true;
    } else {
      ImgKinds* kinds = &kinds_[at_states[k].kinds];
      for (std::size_t r = 0; r < slots_; ++r) {
        const ImgKinds joined = static_cast<ImgKinds>(kinds[r] | state[r]);
        if (joined != kinds[r]) {
          kinds[r] = joined;
          grew = true;
        }
      }
    }
    if (grew && !at_states[k].queued) {
      at_states[k].queued = true;
      work_.emplace_back(i, k);
    }
    return true;
  }

  // The kinds after the instruction, for each way it goes on. OP_RAISEIF
  // of a register holding what a handler caught raises it again.
  bool successors(const ImgInsn& i, const ImgKinds* out, ImgCaught caught) {
    switch (i.op) {
      case OP_JMP:
      case OP_JMPUW:
        return join(img_jump_target(i, i.a), out, caught);
      case OP_JMPIF:
      case OP_JMPNOT:
      case OP_JMPNIL:
        if (!join(img_jump_target(i, i.b), out, caught)) return false;
        break;
      case OP_ENTER:
        return enter_entries(i, out);
      case OP_RAISEIF:
        if ((caught & caught_bit_[i.a]) != 0) return true;
        break;
      case OP_RETURN:
      case OP_RETURN_BLK:
      case OP_BREAK:
      case OP_STOP:
      case OP_ERR:
        return true;
      default:
        break;
    }
    return i.next < code_.ilen && join(i.next, out, caught);
  }

  // OP_ENTER sets the mandatory arguments (passed or nil), the rest, the
  // keyword hash, the block and, past them, the other locals (nil); of the
  // optional arguments those passed, and it goes on at the table entry of
  // their count. The others keep what the caller left until initialized:
  // in the first of them the slot after the caller's arguments, its block
  // or nil (mrbc reads it for `def m(x = x)`, nil in Ruby), in the rest
  // whatever the caller had there.
  bool enter_entries(const ImgInsn& i, const ImgKinds* out) {
    const std::uint32_t spec = i.a;
    const std::uint32_t m1 = MRB_ASPEC_REQ(spec);
    const std::uint32_t optional = MRB_ASPEC_OPT(spec);
    const std::uint32_t rest = MRB_ASPEC_REST(spec);
    const std::uint32_t m2 = MRB_ASPEC_POST(spec);
    const std::uint32_t kd = (MRB_ASPEC_KEY(spec) > 0 || MRB_ASPEC_KDICT(spec) != 0) ? 1 : 0;
    const std::uint32_t block = m1 + optional + rest + m2 + kd + 1;
    std::vector<ImgKinds> state(out, out + slots_);
    for (std::uint32_t r = 1; r <= m1; ++r) state[r] = kImgValue;
    for (std::uint32_t r = m1 + optional + 1; r <= block; ++r) state[r] = kImgValue;
    if (rest != 0) state[m1 + optional + 1] = kImgArray;
    for (std::uint32_t r = block + 1; r < code_.nlocals; ++r) state[r] = kImgNil;
    for (std::uint32_t passed = 0; passed <= optional; ++passed) {
      if (passed > 0) state[m1 + passed] = kImgValue;
      const ImgKinds next = passed < optional ? state[m1 + passed + 1] : 0;
      if (passed < optional) state[m1 + passed + 1] = kImgFromCaller;
      if (!join(i.next + kImgJumpSize * passed, state.data(), 0)) return false;
      if (passed < optional) state[m1 + passed + 1] = next;
    }
    return true;
  }

  // An instruction that may raise goes on at each handler covering it, with
  // the registers it may have changed by then unset: a call's frame from
  // its receiver up, the arguments OP_ENTER was placing; a return at the
  // top level has put its value past the locals.
  bool to_handlers(const ImgInsn& i, std::uint32_t index, const ImgKinds* in, ImgCaught caught) {
    if (cover_first_[index] == cover_first_[index + 1]) return true;
    raised_.assign(in, in + slots_);
    std::size_t changed_from = slots_;
    if (img_calls_in_frame(i.op)) {
      changed_from = i.a;
    } else if (i.op == OP_ENTER) {
      changed_from = 1;
    } else if (i.op == OP_RETURN || i.op == OP_RETURN_BLK || i.op == OP_BREAK) {
      raised_[code_.nlocals] |= kImgValue;
      caught &= ~caught_bit_[code_.nlocals];
    }
    for (std::size_t r = changed_from; r < slots_; ++r) {
      raised_[r] |= kImgUnset;
      caught &= ~caught_bit_[r];
    }
    raised_[code_.nregs] = kImgUnset;
    for (std::uint32_t k = cover_first_[index]; k < cover_first_[index + 1]; ++k) {
      if (!join(covers_[k], raised_.data(), caught | kImgRaised)) return false;
    }
    return true;
  }

  // After any instruction the register past the count holds nothing the
  // next may rely on but the procedure OP_METHOD put there for OP_DEF, and
  // the locals may have taken any value.
  void settle(const ImgInsn& i, ImgKinds* t) const {
    if (!(i.op == OP_METHOD && i.a == code_.nregs)) t[code_.nregs] = kImgUnset;
    for (std::uint32_t r = 0; r < code_.nlocals; ++r) t[r] |= kImgValue;
  }

  // ---- one instruction ----

  // What one instruction does to the kinds and the caught registers.
  struct Step {
    const ImgFlow& flow;
    ImgKinds* t;
    ImgCaught& caught;

    // Whether R[r] .. R[r+count-1] hold only `allowed` kinds.
    bool read(std::uint32_t r, std::uint32_t count = 1, ImgKinds allowed = kImgValue) const {
      return img_holds(t, r, count, allowed);
    }

    // R[r] := a value of `kind`; a local takes values only.
    bool put(std::uint32_t r, ImgKinds kind) const {
      if (r < flow.code_.nlocals && (kind & ~kImgValue) != 0) return false;
      t[r] = kind;
      caught &= ~flow.caught_bit_[r];
      return true;
    }

    // A method call whose frame starts at R[r]: R[r] gets its result, the
    // registers above it what the callee left. Never over the locals, but
    // for the in-place arithmetic mrbc writes on a local (OP_ADDI, OP_SUBI
    // on `n += 1`): its fallback call puts the operand and the callee's
    // frame over the locals after it, which mrbc reads as values.
    bool call_from(std::uint32_t r, bool on_local = false) const {
      if (r < flow.code_.nlocals && !on_local) return false;
      for (std::size_t k = r; k < flow.slots_; ++k) {
        t[k] = k < flow.code_.nlocals ? kImgValue : kImgUnset;
        caught &= ~flow.caught_bit_[k];
      }
      t[r] = kImgValue;
      return true;
    }

    // The arguments after the receiver R[a] of a call with argument byte
    // `argc` (n | k << 4: n values or, n 15, one array of them; k key/value
    // pairs or, k 15, one hash), and the block after them when it takes one.
    bool call_args(std::uint32_t a, std::uint32_t argc, bool block) const {
      const std::uint32_t n = argc & 0xf;
      const std::uint32_t k = (argc >> 4) & 0xf;
      std::uint32_t r = a + 1;
      if (n == 15 ? !read(r, 1, kImgArray) : !read(r, n)) return false;
      r += n == 15 ? 1 : n;
      const std::uint32_t keys = k == 15 ? 1 : 2 * k;
      if (!read(r, keys)) return false;
      r += keys;
      return !block || read(r);
    }
  };

  // What OP_ARGARY and OP_BLKPUSH read of a frame by their argument spec:
  // the frame `spec_level` levels out (0: this one, whose registers are
  // checked; an outer frame's are its locals, values always), whose block
  // lies at R[spec_block] after the arguments and the keyword hash.
  static std::uint32_t spec_level(std::uint32_t spec) { return spec & 0xf; }
  static std::uint32_t spec_block(std::uint32_t spec) {
    const std::uint32_t m1 = (spec >> 11) & 0x3f;
    const std::uint32_t r = (spec >> 10) & 0x1;
    const std::uint32_t m2 = (spec >> 5) & 0x1f;
    const std::uint32_t kd = (spec >> 4) & 0x1;
    return 1 + m1 + r + m2 + kd;
  }

  // OP_EXCEPT, only at a handler's target: what was raised when the way in
  // is the handler's (its register then holds it, caught), else nil.
  bool except(const Step& s, std::uint32_t index, std::uint32_t a) const {
    if (except_[index] == 0) return false;
    const bool raised = (s.caught & kImgRaised) != 0;
    s.caught &= ~kImgRaised;
    if (!s.put(a, raised ? except_[index] : kImgNil)) return false;
    if (raised) s.caught |= caught_bit_[a];
    return true;
  }

  // Checks what the instruction reads and changes `t` into the kinds after
  // it; false when it reads a register that may hold another kind than it
  // accepts.
  bool step(const ImgInsn& i, std::uint32_t index, ImgKinds* t, ImgCaught& caught) const {
    const Step s{*this, t, caught};
    const std::uint32_t a = i.a;
    const std::uint32_t b = i.b;
    const std::uint32_t c = i.c;
    if (img_loads_integer(i.op)) return s.put(a, kImgOther);
    if (img_binary_operator(i.op)) return s.read(a, 2) && s.call_from(a);
    switch (i.op) {
      case OP_NOP:
      case OP_JMP:
      case OP_JMPUW:
      case OP_KEYEND:
      case OP_ALIAS:
      case OP_UNDEF:
      case OP_ERR:
      case OP_ENTER:  // its kinds go by table entry (enter_entries)
        return true;
      case OP_STOP:  // hands back R[nlocals] as the run's value
        return s.read(code_.nlocals);
      case OP_MOVE:
        return s.read(b) && s.put(a, t[b]);
      case OP_LOADNIL:
        return s.put(a, kImgNil);
      case OP_LOADL:
      case OP_LOADSYM:
      case OP_LOADT:
      case OP_LOADF:
      case OP_SYMBOL:
      case OP_KEY_P:
        return s.put(a, kImgOther);
      case OP_LOADSELF:
      case OP_GETIV:
        return s.read(0) && s.put(a, kImgValue);
      case OP_GETGV:
      case OP_GETSV:
      case OP_GETCV:
      case OP_GETCONST:
      case OP_GETUPVAR:
      case OP_KARG:
        return s.put(a, kImgValue);
      case OP_SETGV:
      case OP_SETSV:
      case OP_SETCV:
      case OP_SETCONST:
      case OP_SETUPVAR:
      case OP_JMPIF:
      case OP_JMPNOT:
      case OP_JMPNIL:
      case OP_RETURN:
      case OP_RETURN_BLK:
      case OP_BREAK:
        return s.read(a);
      case OP_SETIV:
        return s.read(0) && s.read(a);
      case OP_GETMCNST:
        return s.read(a) && s.put(a, kImgValue);
      case OP_SETMCNST:
        return s.read(a, 2);
      case OP_GETIDX:  // falls back to a call of [] with one argument
        return s.read(a, 2) && s.call_from(a);
      case OP_SETIDX:  // a call of []= with two arguments
        return s.read(a, 3) && s.call_from(a);
      case OP_EXCEPT:
        return except(s, index, a);
      case OP_RESCUE:
        return s.read(a) && s.read(b) && s.put(b, kImgOther);
      case OP_RAISEIF:
        return s.read(a, 1, kImgException | kImgUnwind | kImgNil);
      case OP_SEND:
      case OP_SENDB:
        return s.read(a) && s.call_args(a, c, i.op == OP_SENDB) && s.call_from(a);
      case OP_SSEND:
      case OP_SSENDB:  // the receiver is self, put in R[a]
        return s.call_args(a, c, i.op == OP_SSENDB) && s.call_from(a);
      case OP_SUPER:  // the receiver is self; the block slot is always read
        return s.read(0) && s.call_args(a, b, true) && s.call_from(a);
      case OP_ARGARY:
        if (spec_level(b) == 0 && !s.read(1, spec_block(b))) return false;
        return s.put(a, kImgArray) && s.put(a + 1, kImgValue) &&
               (((b >> 4) & 0x1) == 0 || s.put(a + 2, kImgValue));
      case OP_BLKPUSH:
        if (spec_level(b) == 0 && !s.read(spec_block(b))) return false;
        return s.put(a, kImgValue);
      case OP_ADDI:
      case OP_SUBI:
        return s.read(a) && s.call_from(a, true);
      case OP_ARRAY:
        return s.read(a, b) && s.put(a, kImgArray);
      case OP_ARRAY2:
        return s.read(b, c) && s.put(a, kImgArray);
      case OP_ARYCAT:
        return s.read(a, 1, kImgArray | kImgNil) && s.read(a + 1) && s.put(a, kImgArray);
      case OP_ARYPUSH:
        return s.read(a, 1, kImgArray) && s.read(a + 1, b);
      case OP_ARYDUP:
        return s.read(a) && s.put(a, kImgArray);
      case OP_AREF:
        return s.read(b) && s.put(a, kImgValue);
      case OP_ASET:
        return s.read(a) && s.read(b, 1, kImgArray);
      case OP_APOST:
        if (!s.read(a) || !s.put(a, kImgArray)) return false;
        for (std::uint32_t r = a + 1; r <= a + c; ++r) {
          if (!s.put(r, kImgValue)) return false;
        }
        return true;
      case OP_INTERN:
        return s.read(a, 1, kImgString) && s.put(a, kImgOther);
      case OP_STRING:
        return s.put(a, kImgString);
      case OP_STRCAT:
        return s.read(a, 1, kImgString) && s.read(a + 1);
      case OP_HASH:
        return s.read(a, 2 * b) && s.put(a, kImgHash);
      case OP_HASHADD:
        return s.read(a, 2 * b + 1);
      case OP_HASHCAT:
        return s.read(a, 2);
      case OP_LAMBDA:
      case OP_BLOCK:
        return s.put(a, kImgProc);
      case OP_METHOD:
        return s.put(a, kImgMethod);
      case OP_RANGE_INC:
      case OP_RANGE_EXC:
        return s.read(a, 2) && s.put(a, kImgOther);
      case OP_OCLASS:
      case OP_TCLASS:
        return s.put(a, kImgClass);
      case OP_CLASS:
        return s.read(a, 2) && s.put(a, kImgClass);
      case OP_MODULE:
      case OP_SCLASS:
        return s.read(a) && s.put(a, kImgClass);
      case OP_EXEC:
        return s.read(a, 1, kImgClass) && s.call_from(a);
      case OP_DEF:
        return s.read(a, 1, kImgClass) && s.read(a + 1, 1, kImgMethod) && s.put(a, kImgOther);
      default:  // OP_CALL runs only as the body of Proc#call; OP_DEBUG, a prefix
        return false;
    }
  }

  const ImgCode& code_;
  const std::vector<std::uint8_t>& starts_;
  const std::size_t slots_;  // the registers and the one past them
  // Instruction starts in sequence order, and the order of each start.
  std::vector<std::uint32_t> order_;
  std::vector<std::uint32_t> index_;
  // The states of each instruction (in sequence order), their kinds (slots_
  // per state), and the states waiting to be visited.
  std::vector<std::vector<State>> states_;
  std::vector<ImgKinds> kinds_;
  std::vector<std::pair<std::uint32_t, std::size_t>> work_;
  // What OP_EXCEPT takes at each instruction (0: not a handler's target);
  // the targets of the handlers covering instruction i, from
  // covers_[cover_first_[i]] to before covers_[cover_first_[i + 1]]; the
  // caught bit of each register; the targets of the unwinding jumps.
  std::vector<ImgKinds> except_;
  std::vector<std::uint32_t> cover_first_;
  std::vector<std::uint32_t> covers_;
  std::vector<ImgCaught> caught_bit_;
  std::vector<std::uint32_t> unwind_targets_;
  // Where the initializers of the optional arguments lie.
  std::uint32_t initializers_begin_ = 0;
  std::uint32_t initializers_end_ = 0;
  // Scratch kinds of one visit.
  std::vector<ImgKinds> in_;
  std::vector<ImgKinds> out_;
  std::vector<ImgKinds> raised_;
};

}  // namespace

bool img_flow_check(const ImgCode& code, const std::vector<std::uint8_t>& starts) {
  return ImgFlow(code, starts).run();
}
