// The messages of file operations: every row of the table, English and
// Japanese, reads as its text (the Japanese one decoded from Shift-JIS).
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "parts/history_export.h"

namespace {

// Shift-JIS (the controller's Japanese code) decoded to UTF-8; "?" marks a
// byte sequence that is no Shift-JIS.
std::string from_shift_jis(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  // iconv_open reports failure as -1, not null. The "?" then fails the empty rows too, so a
  // missing converter cannot pass unnoticed.
  if (cd == reinterpret_cast<iconv_t>(-1)) return "?";
  // Four output bytes for each input byte are more than UTF-8 needs here, as a one-byte katakana
  // grows to three. The extra 4 keep the buffer non-empty for an empty text.
  std::string out(bytes.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* to = out.data();
  std::size_t out_left = out.size();
  // iconv moves both pointers and lowers both counts, so what is left in them tells how far it
  // came.
  const std::size_t r = iconv(cd, &in, &in_left, &to, &out_left);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1) || in_left != 0) return "?";
  // Cuts off the unused tail: one two-byte kanji gets 12 bytes, uses 3 and leaves 9.
  out.resize(out.size() - out_left);
  return out;
}

struct Row {
  const char* english;
  const char* japanese;  // UTF-8
};

// The position in this table is the row number passed to file_op_text, so the empty rows must stay
// to keep later messages in place. Leaving out a row at the end would still compile, but with null
// pointers in it.
const Row kRows[kFileOpRows] = {
    {"", ""},
    {"Memory card is not inserted.", "メモリカードが挿入されていません。"},
    {"The file (%s) to be output has already existed.", "出力先のファイル(%s)は既に存在します。"},
    {"The link number is not correct.", "リンク番号が正しくありません。"},
    {"Memory card is protected.", "メモリカードが書き込み保護されています。"},
    {"The file cannot be created because \nthe free space of your memory card \nis not "
     "sufficient or the number of \nregistered files is full.",
     "メモリカードの空き領域が不足しているか、ファイルの数が一杯なため、ファイルが出力できません。"},
    {"The memory card slot is already used by the other software.",
     "すでに他のソフトウェアがメモリカードスロットを使用中です。"},
    {"The memory card could not be mounted.", "メモリカードを認識できませんでした。"},
    {"The inserted memory card is not \nsupported.",
     "挿入されているメモリカードはサポートされていません。"},
    {"The memory card battery is low.", "メモリカードのバッテリが不足しています。"},
    {"", ""},
    {"", ""},
    {"The file (%s) to be input has not existed.", "入力するファイル(%s)が存在しません。"},
    {"The file name is not specified.", "ファイル名が指定されていません。"},
    {"", ""},
    {"The file cannot be created because \nthe free space of the S-RAM disk \nis not "
     "sufficient or the number of \nregistered files is full.",
     "S-RAMディスクの空き領域が不足しているか、ファイルの数が一杯なため、ファイルを入力できません。"},
    {"The specification of type is illegal.", "typeの指定が不正です。"},
    {"The specification of ID is illegal.", "IDの指定が不正です。"},
    {"The specification of file name is illegal.", "ファイル名が不正です。"},
};

TEST(FileOpTextsTest, EveryRowReadsAsItsText) {
  for (int row = 0; row < kFileOpRows; ++row) {
    SCOPED_TRACE(row);
    ASSERT_NE(file_op_text(row, 0), nullptr);
    // Must stop the test on null, because the std::string built from this text below cannot take a
    // null pointer.
    ASSERT_NE(file_op_text(row, 1), nullptr);
    EXPECT_STREQ(file_op_text(row, 0), kRows[row].english);
    EXPECT_EQ(from_shift_jis(file_op_text(row, 1)), kRows[row].japanese);
  }
  // Row numbers just outside either end give null, which differs from the empty text of an unused
  // row.
  EXPECT_EQ(file_op_text(-1, 0), nullptr);
  EXPECT_EQ(file_op_text(kFileOpRows, 1), nullptr);
}

}  // namespace
