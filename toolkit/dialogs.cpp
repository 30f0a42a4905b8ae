#include "toolkit/dialogs.h"

#include "toolkit/application.h"
#include "toolkit/journal_line.h"
#include "toolkit/modal_box.h"

void ShowMessage(const std::string& text) {
  if (Application) WriteJournalLine(Application->Title(), text);
  RunMessageBox(GTK_MESSAGE_INFO, "", text, {{GTK_STOCK_OK, GTK_RESPONSE_OK}}, GTK_RESPONSE_OK);
}
