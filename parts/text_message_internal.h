// text_message_internal.h - the text-message part and its scrolling.
#ifndef QV_PARTS_TEXT_MESSAGE_INTERNAL_H
#define QV_PARTS_TEXT_MESSAGE_INTERNAL_H

#include <cstdint>

#include "base/crt_records.h"
#include "datafunc/qvfunc_rows.h"

// Text buffer of the scroll node of a text-message field.
constexpr int kTxtMsgScrollText = 2029;

// The scroll nodes (TxtMsgScrollNode, base/crt_records.h) of the scrolled
// parts and fields are kept in txtmsg_scroll_nodes (base/crt_records.h); the
// ".crt" release frees those of its screen.

// qv_txtmsg (datafunc/qvfunc_rows.h): the value source of "FT" fields, one
// refresh pass of the part; the empty text.

#endif
