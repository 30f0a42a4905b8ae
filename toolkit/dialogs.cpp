#include "toolkit/dialogs.h"

#include "toolkit/modal_box.h"

void ShowMessage(const std::string& text) {
  RunMessageBox(GTK_MESSAGE_INFO, "", text, {{GTK_STOCK_OK, GTK_RESPONSE_OK}}, GTK_RESPONSE_OK);
}
