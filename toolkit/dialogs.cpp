#include "toolkit/dialogs.h"

#include "toolkit/journal_line.h"
#include "toolkit/modal_box.h"
#include "toolkit/program_title.h"
#include "toolkit/service_manager.h"

void ShowMessage(const std::string& text) {
  WriteJournalLine(ProgramTitle(), text);
  // Its one use is the refusal to run: a failure, which the status keeps.
  NotifyFailure(text);
  NotifyReady();
  RunMessageBox(GTK_MESSAGE_INFO, "", text, {{GTK_STOCK_OK, GTK_RESPONSE_OK}}, GTK_RESPONSE_OK);
}
