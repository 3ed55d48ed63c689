// text_message_internal.h - the text-message part and its scrolling.
#ifndef QV_PARTS_TEXT_MESSAGE_INTERNAL_H
#define QV_PARTS_TEXT_MESSAGE_INTERNAL_H

#include <cstdint>

#include "datafunc/qvfunc_rows.h"

// Text buffer of the scroll node of a text-message field.
constexpr int kTxtMsgScrollText = 2029;

// Scroll state of one scrolled part or field (kept in one list by id).
struct TxtMsgScrollNode;

// Head of the scroll nodes; the ".crt" release frees those of its screen.
extern TxtMsgScrollNode* txtmsg_scroll_nodes;

// qv_txtmsg (datafunc/qvfunc_rows.h): the value source of "FT" fields, one
// refresh pass of the part; the empty text.

#endif
