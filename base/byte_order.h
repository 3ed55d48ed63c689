// byte_order.h - little-endian fields of the records the runtime reads and
// writes: the screen data, the script data, bitmaps and the records of the
// platform.
#ifndef QV_BASE_BYTE_ORDER_H
#define QV_BASE_BYTE_ORDER_H

#include <cstdint>

// ---- reads ----

inline std::uint16_t le_u16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::int16_t le_i16(const std::uint8_t* p) { return static_cast<std::int16_t>(le_u16(p)); }
inline std::uint32_t le_u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::int32_t le_i32(const std::uint8_t* p) { return static_cast<std::int32_t>(le_u32(p)); }
// The first n bytes (0 to 8) at p as an unsigned number.
inline std::uint64_t le_bytes(const std::uint8_t* p, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return v;
}
// The signed number of a field of 1, 2 or 4 bytes (any other width reads 4).
inline std::int32_t le_signed(const std::uint8_t* p, int n) {
  if (n == 1) return static_cast<std::int8_t>(p[0]);
  if (n == 2) return le_i16(p);
  return le_i32(p);
}

// ---- writes (the low bytes of v) ----

inline void le_put_u16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void le_put_u32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// A signed field: the two's-complement bytes of v.
inline void le_put_i16(std::uint8_t* p, std::int16_t v) {
  le_put_u16(p, static_cast<std::uint16_t>(v));
}
inline void le_put_i32(std::uint8_t* p, std::int32_t v) {
  le_put_u32(p, static_cast<std::uint32_t>(v));
}
// The low n bytes (0 to 8) of v at p.
inline void le_put_bytes(std::uint8_t* p, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

#endif
