// text_message_rows.cpp - the scroll nodes of the text messages and string
// fields.
#include "base/text_message_rows.h"

#include "tovi.h"

TxtMsgScrollNode* txtmsg_scroll_nodes = nullptr;

void text_message_rows_reset() {
  while (txtmsg_scroll_nodes != nullptr) {
    TxtMsgScrollNode* next = txtmsg_scroll_nodes->next;
    f_free(txtmsg_scroll_nodes->text);
    f_free(txtmsg_scroll_nodes);
    txtmsg_scroll_nodes = next;
  }
}
