// byte_order.h - little-endian fields of the records the runtime reads: the
// screen data, the script data, bitmaps and the records of the platform.
#ifndef QV_BASE_BYTE_ORDER_H
#define QV_BASE_BYTE_ORDER_H

#include <cstdint>

inline std::uint16_t le_u16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::int16_t le_i16(const std::uint8_t* p) { return static_cast<std::int16_t>(le_u16(p)); }
inline std::uint32_t le_u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::int32_t le_i32(const std::uint8_t* p) { return static_cast<std::int32_t>(le_u32(p)); }

#endif
