#include <cstdint>
#include <optional>
#include <string>

#include "core/lens/lens_edits.h"
#include "core/text/number_format.h"
#include "screens/lens/lens_screens.h"
#include "ui/menu.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

enum ModifyItem { kModifySurface = 1, kAddSurface, kDeleteSurface, kScaleSystem, kQuitModify };

// Writes the prompt on a cleared row 23 and reads a whole number after it; nothing on Esc.
std::optional<int> AskSurfaceNumber(Ui& ui, std::string_view prompt) {
  Prompt(ui, prompt);
  return EnterWholeNumber(ui);
}

// Reads a surface number in first..last, refusing others with "ENTER A NUMBER BETWEEN ...".
std::optional<int> AskSurfaceBetween(Ui& ui, std::string_view prompt, int first, int last) {
  for (;;) {
    const std::optional<int> number = AskSurfaceNumber(ui, prompt);
    if (!number || (*number >= first && *number <= last)) return number;
    Message(ui, "ENTER A NUMBER BETWEEN " + Integer(first) + " AND " + Integer(last));
  }
}

// A refusal that ends the action: the modify menu clears the screen at once when the action
// returns, so the message waits for a key to be read at all.
void Refuse(Ui& ui, std::string_view message) {
  Message(ui, message);
  WaitForKey(ui);
}

void ModifySurface(Session& session) {
  Ui& ui = session.ui;
  const int n = session.lens.lastSurface;
  int m = 0;
  for (;;) {
    const std::optional<int> typed = AskSurfaceNumber(ui, "Enter Surface to be Modified ");
    if (!typed) return;
    m = *typed;
    if (m > n) {
      Message(ui, "LAST SURFACE IS " + Integer(n) + ", ENTER AN EQUAL OR SMALLER NUMBER");
    }
    if (m >= 0 && m <= n) break;  // a negative number is asked again without a message
  }
  session.unsavedChanges = true;  // once the number is accepted, whatever the editor then does
  EditSurface(session, m);
}

void AddSurface(Session& session) {
  Ui& ui = session.ui;
  LensSystem& lens = session.lens;
  const int n = lens.lastSurface;
  if (n >= kMaxLastSurface) {
    Refuse(ui, "PROGRAM CAN NOT HANDLE ANOTHER SURFACE");
    return;
  }
  const std::optional<int> typed = AskSurfaceBetween(ui, "Enter Surface to be Inserted ", 1, n + 1);
  if (!typed) return;
  const int a = *typed;
  Message(ui, "INSERT SURFACE " + Integer(a));
  if (AskYesNo(ui, "Are you sure you want to add a surface?") != kYes) return;
  session.unsavedChanges = true;
  InsertSurface(lens, a);
  EditSurface(session, a);
}

void DeleteSurface(Session& session) {
  Ui& ui = session.ui;
  LensSystem& lens = session.lens;
  const int n = lens.lastSurface;
  if (n < 1) {
    Refuse(ui, "THERE IS NO LENS SURFACE TO DELETE");
    return;
  }
  const std::optional<int> typed =
      AskSurfaceBetween(ui, "Enter Number of Surface to be Deleted ", 1, n);
  if (!typed) return;
  const int d = *typed;
  Message(ui, "DELETE SURFACE " + Integer(d));
  if (AskYesNo(ui, "Are you sure you want to delete a surface?") != kYes) return;
  session.unsavedChanges = true;
  RemoveSurface(lens, d);
}

void ScaleSystem(Session& session) {
  Ui& ui = session.ui;
  for (;;) {
    Prompt(ui, "Enter Scale Factor ");
    const std::optional<double> k = EnterReal(ui);
    if (!k) return;
    if (ScaleLens(session.lens, *k)) break;
    // Written over whatever row 22 holds, without clearing it first.
    ui.console.MoveCursor(1, kMessageRow);
    ui.console.Write("YOU MUST ENTER A POSITIVE REAL NUMBER ");
  }
  session.unsavedChanges = true;
}

}  // namespace

void ModifySystem(Session& session) {
  Ui& ui = session.ui;
  // F4 opens the system's wavelengths; row 25 says so.
  static constexpr uint8_t kWavelengthsKey = kF1Code + 3;
  static constexpr uint8_t functionKeys[] = {kWavelengthsKey};
  for (;;) {
    ShowTitle(ui, "MODIFY AN EXISTING SYSTEM");
    ui.console.MoveCursor(1, kHintRow);
    ui.console.Write(kWavelengthsHint);
    // The key leaves the highlighted item as it was, Quit too: the menu comes back after it.
    if (RunMenu(ui, modifyMenuColumn, modifyMenu, session.modifyMenuChoice, functionKeys) ==
        kWavelengthsKey) {
      SystemWavelengths(session);
      continue;
    }
    // The hint is the menu's: the prompts of its items take no function key.
    ui.console.MoveCursor(1, kHintRow);
    ui.console.ClearLineEnd();
    switch (session.modifyMenuChoice) {
      case kModifySurface:
        ModifySurface(session);
        break;
      case kAddSurface:
        AddSurface(session);
        break;
      case kDeleteSurface:
        DeleteSurface(session);
        break;
      case kScaleSystem:
        ScaleSystem(session);
        break;
      default:
        return;
    }
  }
}

}  // namespace lumivane
