// text_message_rows.cpp - the scroll nodes of the text messages and string
// fields.
#include "base/text_message_rows.h"

TxtMsgScrollNode* txtmsg_scroll_nodes = nullptr;
