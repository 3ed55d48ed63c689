// qvcompress.cpp - compressed members of the screen-data container.
#include "tools/qvcompress.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>
#include <utility>

namespace qvcompress {
namespace {

constexpr std::size_t kBmpFileHeader = 14;
constexpr std::size_t kBmpInfoHeader = 40;
constexpr int kMaxSide = 32767;  // width and height are i16 in the bitmap header

// The text from the first '.' of name; empty without one.
std::string extension(const std::string& name) {
  const std::size_t dot = name.find('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

void put_u32(std::vector<std::uint8_t>* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_u16(std::vector<std::uint8_t>* out, std::uint16_t v) {
  out->push_back(static_cast<std::uint8_t>(v & 0xFF));
  out->push_back(static_cast<std::uint8_t>(v >> 8));
}

std::uint32_t get_u32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t get_u16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

bool fail(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return false;
}

}  // namespace

Form member_form(const std::string& name, const std::vector<std::uint8_t>& data) {
  const std::string n = upper(name);
  const std::string ext = extension(n);
  if (ext == ".JPG") return Form::kPlain;
  if (ext == ".BMP") return Form::kBitmap;
  if (n == "EDITION.DAT" || n == "QVINTENV.DAT" || n == "QVSCRIPT.DAT" || n == "USERPARM.DAT") {
    return Form::kPlain;
  }
  if (n == "FUNCLIST.DAT" && data.size() > 4 && std::memcmp(data.data(), "0000", 4) == 0) {
    return Form::kPlain;
  }
  if (ext == ".TXT" || (n.rfind("OBID", 0) == 0 && ext == ".LST")) return Form::kSizedStream;
  return Form::kStream;
}

std::vector<std::uint8_t> deflate_bytes(const std::vector<std::uint8_t>& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::vector<std::uint8_t> out(size);
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    throw std::runtime_error("zlib could not compress a member");
  }
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> sized_stream(const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out;
  put_u32(&out, 0);
  put_u32(&out, static_cast<std::uint32_t>(data.size()));
  const std::vector<std::uint8_t> stream = deflate_bytes(data);
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

bool compressed_bitmap(int width, int height, const std::vector<std::uint8_t>& pixels,
                       std::vector<std::uint8_t>* out, std::string* error) {
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) {
    return fail(error, "a bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels does not fit its 16-bit header");
  }
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  if (pixels.size() != w * h) return fail(error, "the pixels do not match the bitmap size");
  const std::size_t row = (w + 1) / 2 * 2;
  std::vector<std::uint8_t> rows(row * h, 0);
  for (std::size_t y = 0; y < h; ++y) {
    std::memcpy(rows.data() + y * row, pixels.data() + y * w, w);
  }
  out->clear();
  put_u32(out, static_cast<std::uint32_t>(rows.size()));
  put_u16(out, static_cast<std::uint16_t>(width));
  put_u16(out, static_cast<std::uint16_t>(height));
  const std::vector<std::uint8_t> stream = deflate_bytes(rows);
  out->insert(out->end(), stream.begin(), stream.end());
  return true;
}

bool bmp_pixels(const std::vector<std::uint8_t>& bmp, int* width, int* height,
                std::vector<std::uint8_t>* pixels, std::string* error) {
  if (bmp.size() < kBmpFileHeader + kBmpInfoHeader || bmp[0] != 'B' || bmp[1] != 'M') {
    return fail(error, "not a Windows bitmap");
  }
  const std::uint32_t offset = get_u32(bmp, 10);
  const std::uint32_t info_size = get_u32(bmp, kBmpFileHeader);
  const auto w = static_cast<std::int32_t>(get_u32(bmp, kBmpFileHeader + 4));
  const auto h = static_cast<std::int32_t>(get_u32(bmp, kBmpFileHeader + 8));
  const std::uint16_t bits = get_u16(bmp, kBmpFileHeader + 14);
  const std::uint32_t compression = get_u32(bmp, kBmpFileHeader + 16);
  if (info_size < kBmpInfoHeader) return fail(error, "an OS/2 bitmap header is not supported");
  if (bits != 8 || compression != 0) {
    return fail(error, "only uncompressed bitmaps of 8 bits a pixel can be stored compressed");
  }
  if (w <= 0 || w > kMaxSide || h == 0 || h < -kMaxSide || h > kMaxSide) {
    return fail(error, "bad bitmap size " + std::to_string(w) + " x " + std::to_string(h));
  }
  const bool bottom_up = h > 0;
  const auto rows = static_cast<std::size_t>(bottom_up ? h : -h);
  const auto cols = static_cast<std::size_t>(w);
  const std::size_t stride = (cols + 3) / 4 * 4;
  if (offset > bmp.size() || (bmp.size() - offset) / stride < rows) {
    return fail(error, "the bitmap's pixel rows are cut short");
  }
  pixels->assign(cols * rows, 0);
  for (std::size_t y = 0; y < rows; ++y) {
    const std::size_t from = offset + (bottom_up ? rows - 1 - y : y) * stride;
    std::memcpy(pixels->data() + y * cols, bmp.data() + from, cols);
  }
  *width = w;
  *height = static_cast<int>(rows);
  return true;
}

bool compress_member(const std::string& name, std::vector<std::uint8_t>* data, std::string* error) {
  switch (member_form(name, *data)) {
    case Form::kPlain:
      return true;
    case Form::kSizedStream:
      *data = sized_stream(*data);
      return true;
    case Form::kStream: {
      if (data->size() > kMaxStreamMember) {
        return fail(error, name + ": " + std::to_string(data->size()) +
                               " bytes; a compressed member without a size header holds at most " +
                               std::to_string(kMaxStreamMember));
      }
      std::vector<std::uint8_t> stream = deflate_bytes(*data);
      if (stream.size() > kMaxStreamMember) {
        return fail(error, name + ": its zlib stream is larger than " +
                               std::to_string(kMaxStreamMember) + " bytes");
      }
      *data = std::move(stream);
      return true;
    }
    case Form::kBitmap: {
      int w = 0;
      int h = 0;
      std::vector<std::uint8_t> pixels;
      std::vector<std::uint8_t> out;
      std::string why;
      if (!bmp_pixels(*data, &w, &h, &pixels, &why) ||
          !compressed_bitmap(w, h, pixels, &out, &why)) {
        return fail(error, name + ": " + why);
      }
      *data = std::move(out);
      return true;
    }
  }
  return fail(error, name + ": unknown member form");
}

bool compress_members(qvcontainer::Container* c, std::string* error) {
  std::vector<std::vector<std::uint8_t>> packed(c->members.size());
  for (std::size_t i = 0; i < c->members.size(); ++i) {
    packed[i] = c->members[i].data;
    if (!compress_member(c->members[i].name, &packed[i], error)) return false;
  }
  for (std::size_t i = 0; i < c->members.size(); ++i) c->members[i].data = std::move(packed[i]);
  return true;
}

}  // namespace qvcompress
