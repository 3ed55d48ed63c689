// input_pad_internal.h - the keys of the input pads.
#ifndef QV_EXECUTOR_INPUT_PAD_INTERNAL_H
#define QV_EXECUTOR_INPUT_PAD_INTERNAL_H

// Pad key numbers of the MDI keys.
enum PadKey : int {
  kPadKeyNone = 0,
  kPadKeyZero = 10,
  kPadKeyClear = 11,   // MDI key 8
  kPadKeyCancel = 12,  // MDI key 149
  kPadKeyInput = 13,
  kPadKeyMinus = 14,
  kPadKeyPoint = 15,
};

// A waiting MDI key as a pad key: 8 -> 11, 13 -> 13, "-" -> 14, "." -> 15
// (0 unless decimal points are allowed), "0" -> 10, "1".."9" -> 1..9, 149 ->
// 12; any other key is read and gives 0, as does no key.
int pad_key_poll(int decimal_allowed);

#endif
