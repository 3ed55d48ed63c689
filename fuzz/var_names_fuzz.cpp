// var_names_fuzz.cpp - fuzz target of the variable names: the input holds the
// member "pmcinfo.txt" and then the names, one a line (see kMemberSeparator;
// without a separator the whole input is names and every PMC area is
// mirrored). Each name is resolved as a byte, word and long variable, as a
// double and as a field buffer, and a bit and a word are written through
// what it resolves to.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "datafunc/pmc_image.h"
#include "datafunc/var_names.h"
#include "fuzz_support.h"

namespace {

// The size of the DIO image, 0 before it is built.
std::int32_t pmc_dio_size() { return pmc_image.dio != nullptr ? pmc_image.size : 0; }

using qvfuzz::check;

constexpr std::size_t kNamesMax = 64;
constexpr std::size_t kNameMax = 128;
constexpr std::int32_t kScreens = 3;

std::uint8_t watch[kScreens * kSwWatchBytes];
std::int32_t screen = 1;

// The area table lies back to back over the image.
void check_table() {
  const PmcAreaRow* rows = get_pmc_area_table();
  std::int32_t offset = 0;
  for (int i = 0; i < get_pmc_area_count(); ++i) {
    check(rows[i].offset == offset && rows[i].length > 0, "ranges lie back to back");
    offset += rows[i].length;
  }
  check(pmc_dio_size() == offset, "the image holds every range");
}

// A memory location holds at least width bytes, all inside the image when
// it points there.
void check_location(std::uint8_t kind, const SignalLocation& loc, std::uint32_t width) {
  if (signal_kind(kind) != kSignalMemory) return;
  check(loc.tag == SignalLocation::Tag::kMemory && loc.mem != nullptr && loc.mem_size >= width,
        "a memory variable holds its width");
  if (!pmc_image_holds(loc.mem)) return;
  const std::uint8_t* image = get_pmc_dio_area();
  check(loc.mem + width <= image + pmc_dio_size(), "an image variable ends in the image");
  std::int16_t area = 0;
  std::uint16_t address = 0;
  check(image_ptr_to_pmc_addr(loc.mem, &area, &address) == 0, "an image byte has its address");
}

void resolve(const std::string& name) {
  SignalLocation loc;
  const std::uint8_t b = resolve_byte_var(name.c_str(), &loc);
  check_location(b, loc, 1);
  if (b != kVarNone) write_var_bit(b, 3, kVarBitInvert, &loc);
  const std::uint8_t w = resolve_word_var(name.c_str(), &loc);
  check_location(w, loc, 2);
  if (w != kVarNone) write_var_word(w, 0x1234, &loc);
  const std::uint8_t l = resolve_long_var(name.c_str(), &loc);
  check_location(l, loc, 4);
  if (std::uint8_t* d = find_fval_var(name.c_str())) std::memset(d, 0x7F, sizeof(double));
  if (VarBuffer* slot = alloc_var_buffer(name.c_str(), name.size())) {
    check(slot->size >= name.size(), "a field buffer holds its size");
    std::memset(slot->data, 'b', name.size());
  }
}

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty() && out.size() < kNamesMax) {
    const std::size_t end = text.find('\n');
    out.emplace_back(text.substr(0, end < kNameMax ? end : kNameMax));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::fresh_controller();
  const std::vector<std::string_view> pieces = qvfuzz::split_members(data, size);
  if (pieces.size() > 1) {
    qvfuzz::install_members({{"PMCINFO.TXT", pieces[0]}});
  } else {
    qvfuzz::install_members({});
  }
  CreatPMCAreaTable();
  CreatPMC_WorkArea();
  CreatPMC_DIOArea();
  check_table();
  set_swwatch_addr(watch, kScreens, &screen);
  for (const std::string& name : lines(pieces.back())) {
    qvfuzz::run_to_stop([&name] { resolve(name); });
  }
  free_var_buffers();
  set_swwatch_addr(nullptr, 0, nullptr);
  return 0;
}
