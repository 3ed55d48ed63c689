// mlt_lang_fuzz.cpp - fuzz target of the multi-language members: the input
// holds "MLTLNGMG.TXT", then the members it names in its order (each
// language's index member, then its text members), see kMemberSeparator.
// Every language is loaded and each of its texts expanded; then the
// configured selection switches the language.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/graphics.h"
#include "base/mlt_lang.h"
#include "fuzz_support.h"

namespace {

using qvfuzz::check;

constexpr int kTextsTried = 300;  // text numbers expanded per language

// A name as the container directory stores it.
std::string upper(const char* name) {
  std::string s(name);
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// The members the management member names, in its order.
std::vector<std::string> named_members() {
  std::vector<std::string> names;
  for (int lang = 0; lang < mlt_lang_count(); ++lang) {
    char index[kMltIndexNameMax + 1];
    mlt_index_name_get(lang, index);
    names.push_back(upper(index));
    for (int f = 0; f < mlt_file_count(lang); ++f) {
      char file[kMltFileNameMax + 1];
      mlt_file_name_get(lang, f, file);
      names.push_back(upper(file));
    }
  }
  return names;
}

void expand_texts(int lang) {
  const int count = std::min(mlt_index_count(lang), kTextsTried);
  for (int n = -1; n < count; ++n) {
    const int number = n < 0 ? 0x8000 : n;
    MltTextLine out[kMltTextLinesMax];
    const int lines = mlt_text_lookup(number, mlt_text_index(number), out);
    check(lines >= 1 && lines <= kMltTextLinesMax, "an expansion gives 1 to 48 lines");
    for (int i = 0; i < lines; ++i) check(std::strlen(out[i].text) < 0x10000, "a text line ends");
  }
}

void load_every_language() {
  for (int lang = 0; lang < mlt_lang_count(); ++lang) {
    if (mlt_index_load(lang) == 0 && mlt_texts_load(lang) == 0) expand_texts(lang);
    mlt_index_free();
    mlt_texts_free();
  }
  mlt_lang_switch_param();
  mlt_lang_switch_pmc();
  mlt_default_lang_index();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::fresh_controller();
  mlt_lang_reset();
  ScreenRow = kMltTextLinesMax;
  const auto pieces = qvfuzz::split_members(data, size);
  qvfuzz::install_members({{kMltLngMgMember, pieces[0]}});
  qvfuzz::run_to_stop([&] {
    if (ReadMltLngMg() != 0) return;
    std::vector<qvfuzz::Member> members = {{kMltLngMgMember, pieces[0]}};
    const std::vector<std::string> names = named_members();
    for (std::size_t i = 1; i < pieces.size() && i <= names.size(); ++i) {
      members.push_back({names[i - 1], pieces[i]});
    }
    qvfuzz::install_members(members);
    load_every_language();
  });
  mlt_lang_reset();
  return 0;
}
