// input_pad.cpp - the keys of the input pads.
#include "executor/input_pad_internal.h"

#include "base/mdi_keys.h"

int pad_key_poll(int decimal_allowed) {
  if (ZELE_kbhit(1) == 0) return kPadKeyNone;
  const int key = ZELE_getkey(0);
  if (key >= '1' && key <= '9') return key - '0';
  switch (key) {
    case kKeyDelete:
      return kPadKeyClear;
    case kKeyInput:
      return kPadKeyInput;
    case '-':
      return kPadKeyMinus;
    case '.':
      return decimal_allowed != 0 ? kPadKeyPoint : kPadKeyNone;
    case '0':
      return kPadKeyZero;
    case kKeyCan:
      return kPadKeyCancel;
    default:
      return kPadKeyNone;
  }
}
