// keyin_internal.h - the key-in line: the link between the line and the input switch
// that holds the focus.
#ifndef QV_EXECUTOR_KEYIN_INTERNAL_H
#define QV_EXECUTOR_KEYIN_INTERNAL_H

#include <cstdint>

// Bits of KeyInLink::attr1 and attr2.
constexpr std::uint8_t kKeyInEcho = 0x20;
constexpr std::uint8_t kKeyInShown = 0x08;

// The link to the focused input switch.
struct KeyInLink {
  std::int16_t active;  // 1 while an input switch is linked
  const char* field_record;
  void* parameters;
  std::int16_t decimals;
  std::uint8_t data_type;
  std::uint8_t format;
  std::uint8_t attr1;  // kKeyInEcho
  std::uint8_t attr2;  // kKeyInShown
  double lower_limit;
  double upper_limit;
  std::int16_t interlock_bit;
  const char* interlock_name;
  const char* reader;
  const char* writer;
  std::int16_t input_kind;
};

// The one link record (allocated by the ".crt" reader at the first input
// field it meets; null before).
extern KeyInLink* keyin_link;

// Empties the key-in line.
void keyin_reset();

// Reads and routes one MDI key (key: a key to take instead of the
// platform's): the key, possibly with the routing bits 0x2000, 0x4000 or
// 0x8000; 0 none.
std::int16_t mdi_key_dispatch(std::int16_t key);
// In list-box key mode: the press key, a list key, or 0.
std::int16_t press_key_read();

#endif
