// Vitrana: the program entry.

#include "runtime/startup_marks.h"
#include "toolkit/application.h"
#include "ui/unit1.h"

int main(int argc, char** argv) {
  MarkStartup("main");
  InitializeToolkit(argc, argv);  // ends the process when there is no display
  MarkStartup("toolkit");
  RequireDerivedFormResource = true;
  Application->SetScaled(true);
  Application->Initialize();
  Application->CreateForm(Form1);
  Application->Run();
  return Application->ExitCode();
}
