// reference_doc_test.cpp - keeps docs/reference.md true to the tables of the
// code: the QV function table (name, arguments, result kind, the failure
// value of that kind) and every script module's methods (with the argument
// counts their argument checks name) and constants, as a state of the
// runtime defines them.
//
// A meaning that says what its row gives "on failure" must say the value of
// the row's "on failure" column.
//
// The document's generated parts stand between the lines
//   <!-- generated: NAME -->   and   <!-- end of generated text -->
// and must equal what this test makes of the tables. The last column of each
// row, its meaning (arguments, units, result), is written by hand: the test
// carries it over by the row's name and fails for a row that has none. On a
// difference the test fails and writes the document as it should read into
// the build tree; with QV_UPDATE_REFERENCE=1 in the environment it rewrites
// docs/reference.md (a new row then has an empty meaning to fill in).
#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/string.h>
#include <mruby/variable.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/error_box.h"
#include "base/func_link.h"
#include "base/script_status.h"
#include "datafunc/call_text.h"
#include "datafunc/qvfunc_table.h"
#include "datafunc/tool_cache.h"
#include "datafunc/var_names.h"
#include "executor/task_entry.h"
#include "script/bytecode.h"
#include "script/modules/module_util.h"
#include "script/runners.h"
#include "script/script_modules.h"
#include "script/script_values.h"
#include "support/printed_text.h"
#include "tools/subprocess.h"
#include "support/script_task_zero.h"
#include "tovi.h"
#include "tovi_sim.h"
#include "test_paths.h"

namespace {

constexpr char kBegin[] = "<!-- generated: ";
constexpr char kEnd[] = "<!-- end of generated text -->";

// ---- the meanings written by hand ----

// The meaning of each row of the generated tables as the document holds it,
// by key: "NAME" for a QV function, "MODULE.METHOD" for a method. A row's
// cells are separated by " | "; the meaning is its last cell when the row has
// the full count of cells (a meaning holds no "|").
struct Meanings {
  std::map<std::string, std::string> text;
  std::vector<std::string> missing;  // keys of rows written without one

  std::string take(const std::string& key) {
    const auto it = text.find(key);
    if (it != text.end() && !it->second.empty()) return it->second;
    missing.push_back(key);
    return "";
  }
};

std::vector<std::string> row_cells(const std::string& line) {
  std::vector<std::string> cells;
  if (line.size() < 4 || line.compare(0, 2, "| ") != 0 || line.compare(line.size() - 2, 2, " |") != 0) {
    return cells;
  }
  const std::string inner = line.substr(2, line.size() - 4);
  std::size_t from = 0;
  for (std::size_t at; (at = inner.find(" | ", from)) != std::string::npos; from = at + 3) {
    cells.push_back(inner.substr(from, at - from));
  }
  cells.push_back(inner.substr(from));
  return cells;
}

std::string unquoted(const std::string& cell) {
  return cell.size() > 2 && cell.front() == '`' && cell.back() == '`' ? cell.substr(1, cell.size() - 2)
                                                                      : cell;
}

Meanings doc_meanings(const std::string& doc) {
  Meanings m;
  std::istringstream in(doc);
  std::string part;
  std::string module;
  bool methods = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(kBegin, 0) == 0) {
      part = line.substr(sizeof kBegin - 1);
      continue;
    }
    if (line == kEnd) part.clear();
    if (part.empty()) continue;
    if (line.rfind("### ", 0) == 0) module = line.substr(4);
    if (line.rfind("| method |", 0) == 0) methods = true;
    if (line.rfind("| constant |", 0) == 0) methods = false;
    const std::vector<std::string> cells = row_cells(line);
    if (cells.empty() || cells[0].empty() || cells[0][0] != '`') continue;
    if (part.rfind("qv-functions", 0) == 0 && cells.size() == 5) {
      m.text[unquoted(cells[0])] = cells[4];
    } else if (part.rfind("script-modules", 0) == 0 && methods && cells.size() == 3) {
      m.text[module + "." + unquoted(cells[0])] = cells[2];
    }
  }
  return m;
}

// ---- the QV functions ----

std::string arguments_of(const QvFuncRow& r) {
  std::string text;
  switch (r.arg_kind) {
    case QvArgKind::kText:
      text = "its argument text as written";
      break;
    case QvArgKind::kPart:
      text = "the parameters of the part it is the value source of";
      break;
    case QvArgKind::kRecord:
      if (r.argc == 0) {
        text = "none";
      } else {
        text = std::to_string(r.argc) + (r.double_args != 0 ? " real" : " integer");
        text += r.argc == 1 ? "" : "s";
      }
      break;
  }
  if (r.task_index_flag != 0) text += "; runs for the calling script's task";
  return text;
}

std::string result_of(std::uint8_t kind) {
  switch (kind) {
    case kQvResultU8: return "unsigned 8-bit integer";
    case kQvResultU16: return "unsigned 16-bit integer";
    case kQvResultI16: return "signed 16-bit integer";
    case kQvResultU32: return "unsigned 32-bit integer";
    case kQvResultI32:
    case kQvResultI32NoTask: return "signed 32-bit integer";
    case kQvResultI32Alt: return "signed 32-bit code";
    case kQvResultText: return "text";
    case kQvResultNone: return "none";
    case kQvResultDouble: return "real";
    default: return "kind " + std::to_string(kind);
  }
}

// The value qvfunc_failure gives for the kind.
std::string failure_of(std::uint8_t kind) {
  const QvResult f = qvfunc_failure(kind);
  if (kind == kQvResultText) return f.text != nullptr ? "`\"" + std::string(f.text) + "\"`" : "-";
  if (kind == kQvResultDouble) return std::isnan(f.real) ? "NaN" : std::to_string(f.real);
  if (kind == kQvResultNone) return "-";
  return std::to_string(f.value);
}

// The values a meaning says a row gives "on failure": of each clause that
// ends so, the last of its comma-separated values ("0, -32767 on failure"
// names -32767), backticks left out.
std::vector<std::string> stated_failures(const std::string& meaning) {
  static const std::string kOnFailure = " on failure";
  std::vector<std::string> values;
  for (std::size_t at = meaning.find(kOnFailure); at != std::string::npos;
       at = meaning.find(kOnFailure, at + 1)) {
    const std::size_t clause = meaning.find_last_of(";:,", at);
    std::string value = meaning.substr(clause == std::string::npos ? 0 : clause + 1,
                                       at - (clause == std::string::npos ? 0 : clause + 1));
    value.erase(0, value.find_first_not_of(' '));
    values.push_back(unquoted(value));
  }
  return values;
}

std::string qv_functions_text(Meanings* meanings, std::vector<std::string>* contradictions) {
  std::ostringstream out;
  out << "| name | arguments | result | on failure | meaning |\n|---|---|---|---|---|\n";
  for (const QvFuncRow& r : qvfunc_tbl) {
    const std::string failure = failure_of(r.result_kind);
    const std::string meaning = meanings->take(r.name);
    for (const std::string& stated : stated_failures(meaning)) {
      if (stated != unquoted(failure)) {
        contradictions->push_back(std::string(r.name) + ": " + stated + " on failure, the column " +
                                  failure);
      }
    }
    out << "| `" << r.name << "` | " << arguments_of(r) << " | " << result_of(r.result_kind)
        << " | " << failure << " | " << meaning << " |\n";
  }
  out << "\n" << kQvFuncRows << " functions.\n";
  return out.str();
}

// ---- the script modules ----

struct ModuleRows {
  std::string name;
  std::vector<std::string> methods;
};

std::vector<ModuleRows> every_module() {
  std::vector<ModuleRows> out(1);
  out[0].name = "WrpApi";
  for (const ScriptMethodRow* row = wrp_api_methods(); row->function != nullptr; ++row) {
    out[0].methods.emplace_back(row->name);
  }
  for (const wrp::ModuleTable* t : wrp_module_tables()) {
    ModuleRows m{t->name, {}};
    for (const ScriptMethodRow& row : t->rows) {
      if (row.function != nullptr) m.methods.emplace_back(row.name);
    }
    out.push_back(std::move(m));
  }
  return out;
}

// The class and message of the exception a call raised; "" when none.
std::string call_raised(mrb_state* mrb, mrb_value module, const std::string& method,
                        int count) {
  const int arena = mrb_gc_arena_save(mrb);
  const std::vector<mrb_value> args(static_cast<std::size_t>(count), mrb_nil_value());
  mrb_funcall_argv(mrb, module, mrb_intern_cstr(mrb, method.c_str()), count, args.data());
  std::string raised;
  if (mrb->exc != nullptr) {
    const mrb_value exc = mrb_obj_value(mrb->exc);
    mrb->exc = nullptr;
    raised = std::string(mrb_obj_classname(mrb, exc)) + ": ";
    const mrb_value text = mrb_funcall(mrb, exc, "message", 0);
    if (mrb_string_p(text)) raised.append(RSTRING_PTR(text), RSTRING_LEN(text));
  }
  mrb_gc_arena_restore(mrb, arena);
  return raised;
}

// The arguments a method takes, as its argument check names them ("2",
// "4..5", "1+"): first from a call with too many arguments (nil values, so
// that the check of a method without arguments fails before any
// conversion), then from one with none (a method that needs some fails
// before it does anything); "any" when neither is refused by its count.
std::string arity_of(mrb_state* mrb, mrb_value module, const std::string& method) {
  for (const int given : {16, 0}) {
    const std::string raised = call_raised(mrb, module, method, given);
    const std::size_t at = raised.find("expected ");
    if (raised.rfind("ArgumentError", 0) != 0 || at == std::string::npos) continue;
    std::string count = raised.substr(at + 9);
    if (const std::size_t close = count.find(')'); close != std::string::npos) count.resize(close);
    return count;
  }
  return "any";
}

// The constants of the module (the names of its table of variables that
// begin with a capital; the interpreter has no Module#constants).
std::string constants_of(mrb_state* mrb, mrb_value module) {
  std::map<std::string, std::string> rows;
  struct Walk {
    std::map<std::string, std::string>* rows;
  } walk{&rows};
  mrb_iv_foreach(
      mrb, module,
      [](mrb_state* m, mrb_sym name, mrb_value value, void* data) {
        const char* text = mrb_sym_name(m, name);
        if (text == nullptr || text[0] < 'A' || text[0] > 'Z') return 0;
        const mrb_value shown = mrb_inspect(m, value);
        (*static_cast<Walk*>(data)->rows)[text] =
            std::string(RSTRING_PTR(shown), static_cast<std::size_t>(RSTRING_LEN(shown)));
        return 0;
      },
      &walk);
  if (rows.empty()) return "";
  std::ostringstream out;
  out << "\n| constant | value |\n|---|---|\n";
  for (const auto& [name, value] : rows) out << "| `" << name << "` | " << value << " |\n";
  return out.str();
}

// The methods are asked on the interpreter of task index 0 as power-on
// opens it, on a controller with drives A: and B:; what their calls change
// is put back.
class ReferenceDoc : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    std::memset(_env, 0, sizeof _env);
    tovi_sim::set_env(_env, sizeof _env);
    sliinit(0);
    for (const char* drive : {"A", "B"}) {
      std::filesystem::create_directories(root_.path() / drive);
      tovi_sim::set_drive(drive[0], (root_.path() / drive).string());
    }
    ASSERT_TRUE(task0_.open());
  }
  void TearDown() override {
    task0_.close();
    unfetchtool();
    while (ScriptAsyncNode* node = task2_param_inf.first) {
      task2_param_inf.first = node->next;
      f_free(node);
    }
    task2_param_inf.last = nullptr;
    free_var_buffers();
    qvfunc_err_flag = 0;
    errbox_lines = {};
    std::memset(_env, 0, sizeof _env);
    tovi_sim::reset();
  }

  qvtest::ScratchDir root_;
  ScriptTaskZero task0_;
};

std::string script_modules_text(Meanings* meanings) {
  mrb_state* mrb = script_mrb_state(0);
  EXPECT_NE(mrb, nullptr);
  if (mrb == nullptr) return "";
  std::ostringstream out;
  std::size_t methods = 0;
  std::size_t constants = 0;
  for (const ModuleRows& m : every_module()) {
    const mrb_value module = mrb_obj_value(mrb_module_get(mrb, m.name.c_str()));
    out << "### " << m.name << "\n\n| method | arguments | meaning |\n|---|---|---|\n";
    for (const std::string& method : m.methods) {
      out << "| `" << method << "` | " << arity_of(mrb, module, method) << " | "
          << meanings->take(m.name + "." + method) << " |\n";
    }
    methods += m.methods.size();
    const std::string c = constants_of(mrb, module);
    constants += static_cast<std::size_t>(std::count(c.begin(), c.end(), '\n')) - (c.empty() ? 0 : 3);
    out << c << "\n";
  }
  out << methods << " methods and " << constants << " constants in " << every_module().size()
      << " modules.\n";
  return out.str();
}

// ---- the document ----

// The document with each generated part replaced by what the tables give;
// the names of the parts it holds in *found.
std::string regenerated(const std::string& doc, const std::map<std::string, std::string>& parts,
                        std::vector<std::string>* found) {
  std::istringstream in(doc);
  std::ostringstream out;
  bool skipping = false;
  for (std::string line; std::getline(in, line);) {
    if (skipping) {
      if (line != kEnd) continue;
      skipping = false;
    }
    out << line << "\n";
    if (line.rfind(kBegin, 0) == 0 && line.size() > sizeof kBegin + 3) {
      const std::string name = line.substr(sizeof kBegin - 1, line.size() - sizeof kBegin - 3);
      found->push_back(name);
      const auto part = parts.find(name);
      if (part == parts.end()) {
        ADD_FAILURE() << "unknown generated part \"" << name << "\"";
        continue;
      }
      out << part->second;
      skipping = true;
    }
  }
  EXPECT_FALSE(skipping) << "a generated part without its end line";
  return out.str();
}

TEST_F(ReferenceDoc, GeneratedPartsMatchTheTables) {
  const std::string doc = qvtest::slurp(REFERENCE_DOC);
  Meanings meanings = doc_meanings(doc);
  std::vector<std::string> contradictions;
  const std::map<std::string, std::string> parts = {
      {"qv-functions", qv_functions_text(&meanings, &contradictions)},
      {"script-modules", script_modules_text(&meanings)}};
  EXPECT_TRUE(meanings.missing.empty())
      << meanings.missing.size() << " rows of docs/reference.md have no meaning, the first "
      << meanings.missing.front();
  // A meaning that says what its row gives "on failure" says the column's value.
  EXPECT_TRUE(contradictions.empty())
      << contradictions.size() << " rows of docs/reference.md contradict their \"on failure\" "
      << "column, the first " << contradictions.front();
  std::vector<std::string> found;
  const std::string wanted = regenerated(doc, parts, &found);
  EXPECT_EQ(found, (std::vector<std::string>{"qv-functions", "script-modules"}));
  if (wanted == doc) return;
  const char* update = std::getenv("QV_UPDATE_REFERENCE");
  const std::string target =
      update != nullptr && std::strcmp(update, "1") == 0 ? REFERENCE_DOC : REFERENCE_OUT;
  qvtest::write_bytes(target, wanted);
  ADD_FAILURE() << "docs/reference.md differs from the code's tables; it should read as "
                << target << " (QV_UPDATE_REFERENCE=1 rewrites the document)";
}

}  // namespace
