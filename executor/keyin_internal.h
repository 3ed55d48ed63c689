// keyin_internal.h - the key-in line: the link between the line and the input switch
// that holds the focus.
#ifndef QV_EXECUTOR_KEYIN_INTERNAL_H
#define QV_EXECUTOR_KEYIN_INTERNAL_H

#include <cstdint>

#include "base/keyin_records.h"

// Bits of KeyInLink::attr1 and attr2 (base/keyin_records.h).
constexpr std::uint8_t kKeyInEcho = 0x20;
constexpr std::uint8_t kKeyInShown = 0x08;

// Reads and routes one MDI key (key: a key to take instead of the
// platform's): the key, possibly with the routing bits 0x2000, 0x4000 or
// 0x8000; 0 none.
std::int16_t mdi_key_dispatch(std::int16_t key);
// In list-box key mode: the press key, a list key, or 0.
std::int16_t press_key_read();

#endif
