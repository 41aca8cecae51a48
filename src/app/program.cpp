#include "app/program.h"

#include <string>

#include "screens/analysis_screens.h"
#include "screens/exact/exact_screens.h"
#include "screens/files/file_screens.h"
#include "screens/lens/lens_screens.h"
#include "screens/optimize/optimization_screens.h"
#include "screens/paraxial/paraxial_screens.h"
#include "screens/seidel/seidel_screens.h"
#include "ui/menu.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

enum MainItem {
  kCreate = 1,
  kModify,
  kFiles,
  kDisplay,
  kParaxial,
  kThirdOrder,
  kExact,
  kOptimization,
  kQuit
};

void ShowTitleScreen(Ui& ui) {
  Console& console = ui.console;
  console.ClearScreen();
  struct Line {
    int row;
    std::string text;
  };
  for (const Line& line :
       {Line{6, kProgramName}, Line{8, "using KESTRALUX"},
        Line{12, std::string("Version ") + ProgramVersion()}, Line{14, "April 10, 1997"}}) {
    console.MoveCursor(25, line.row);
    console.Write(line.text);
  }
  WaitForKey(ui);
}

}  // namespace

const char* ProgramVersion() { return LUMIVANE_VERSION; }

void RunProgram(Session& session, const ProgramStart& start) {
  ShowTitleScreen(session.ui);
  if (!start.notes.empty()) {
    // What a load from the file menu would say, on the screen of that load.
    ShowTitle(session.ui, "LOAD SYSTEM DATA");
    ShowLoadNotes(session.ui, start.file, start.notes);
  }
  do {
    ShowTitle(session.ui, "MAIN MENU");
    RunMenu(session.ui, mainMenuColumn, mainMenu, session.mainMenuChoice);
    switch (session.mainMenuChoice) {
      case kCreate:
        CreateSystem(session);
        break;
      case kModify:
        ModifySystem(session);
        break;
      case kFiles:
        FileHandling(session);
        break;
      case kParaxial:
        ParaxialRayTracing(session);
        break;
      case kExact:
        ExactRayMenu(session);
        break;
      case kOptimization:
        OptimizationMenu(session);
        break;
      case kQuit:
        QuitProgram(session);
        break;
      default:
        // The analyses the main menu offers (the system data, the Seidel coefficients), by
        // their items.
        for (const Analysis* analysis : AnalysesOfMenu(AnalysisMenu::kMain))
          if (analysis->menuItem == mainMenu.items[session.mainMenuChoice - 1])
            RunAnalysisScreen(session, *analysis);
        break;
    }
  } while (session.mainMenuChoice != kQuit);
}

void QuitProgram(Session& session) {
  ShowTitle(session.ui, "QUIT");
  OfferToSaveChanges(session);
}

}  // namespace lumivane
