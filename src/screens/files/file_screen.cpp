#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/system_file.h"
#include "core/prescription/lens_disk.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "screens/files/file_screens.h"
#include "ui/menu.h"
#include "ui/prompts.h"

namespace lumivane {

namespace {

enum FileMenuItem : int16_t { kDirectory = 1, kSave, kLoad, kChangePath, kQuit };
enum OverwriteItem : int16_t { kOverwrite = 1, kChangeName };

// The longest text of each prompt.
constexpr size_t kFileNameLength = 80;
constexpr size_t kPatternLength = 255;
constexpr size_t kPathLength = 80;

constexpr int kListingRow = 4;

// Said after a system was saved in the system file, which holds only each glass's nd and V
// and no wavelengths: what it did not keep.  Empty when it kept everything.
std::string_view WhatTheFileDoesNotKeep(const LensSystem& lens, LensFileFormat format) {
  const bool glasses = !KeepsGlasses(lens, format);
  const bool wavelengths = !KeepsWavelengths(lens, format);
  if (glasses && wavelengths)
    return "GLASS NAMES, DISPERSION AND WAVELENGTHS ARE NOT KEPT: NAME A .txt OR .zmx FILE";
  if (glasses)
    return "GLASS NAMES AND DISPERSION ARE NOT KEPT IN THIS FORMAT: NAME A .txt OR .zmx FILE";
  if (wavelengths) return "THE WAVELENGTHS ARE NOT KEPT IN THIS FORMAT: NAME A .txt OR .zmx FILE";
  return {};
}

// The key wait on a cleared prompt row: what stood there before must not show through.
void WaitOnClearRow(Ui& ui) {
  ui.console.MoveCursor(1, kPromptRow);
  ui.console.ClearLineEnd();
  WaitForKey(ui);
}

// A name as the listing shows it, one column per byte: a control character (a file name may
// hold a line end) would move the cursor and break the columns, and a byte beyond plain ASCII
// (a part of a UTF-8 letter) is no character of the console, so each of them shows as "?".
std::string Printable(std::string name) {
  for (char& ch : name) {
    const auto code = static_cast<unsigned char>(ch);
    if (code < ' ' || code >= 0x7F) ch = '?';
  }
  return name;
}

// The names of a listing laid out in 16-column cells, five to an 80-column row; a name that
// needs several cells and does not fit in the rest of a row starts the next row.  `margin`
// goes before every name (the printout's five spaces).
template <typename Out>
void LayOutNames(const std::vector<std::string>& names, std::string_view margin, Out out) {
  int cell = 0;
  for (const std::string& name : names) {
    const int cells = ListingCells(name.size());
    if (margin.empty() && cell > 0 && cell + cells > kListingCellsPerRow) {
      out(std::string(static_cast<size_t>(kListingCellWidth * (kListingCellsPerRow - cell)), ' '));
      cell = 0;
    }
    std::string text = std::string(margin) + Printable(name);
    text.resize(margin.size() + static_cast<size_t>(kListingCellWidth * cells), ' ');
    out(text);
    cell = (cell + cells) % kListingCellsPerRow;
  }
}

// The notes as pages that each fit the message rows whole, joined by "; ", the first page
// after `heading`.
std::vector<std::string> NotePages(const std::string& heading,
                                   const std::vector<std::string>& notes) {
  auto fits = [](const std::string& text) {
    return WrapText(text, kColumns, kMessageLines + 1).size() <= size_t{kMessageLines};
  };
  std::vector<std::string> pages;
  std::string page = heading;
  bool pageHasNote = false;
  for (const std::string& note : notes) {
    const std::string longer = pageHasNote ? page + "; " + note : page + note;
    if (pageHasNote && !fits(longer)) {
      pages.push_back(page);
      page = note;
    } else {
      page = longer;
    }
    pageHasNote = true;
  }
  if (pageHasNote) pages.push_back(page);
  return pages;
}

}  // namespace

void ShowLoadNotes(Ui& ui, const std::string& name, const std::vector<std::string>& notes) {
  // Every screen after this one clears the rows at once: each page waits for a key.  A page
  // takes as many rows above row 22 as it needs, so a shorter one after it first clears those
  // that the longer one left.
  int rowsShown = 0;
  for (const std::string& page : NotePages("THE FILE, " + name + ", WAS ADJUSTED: ", notes)) {
    for (int row = kMessageRow - rowsShown + 1; row < kMessageRow; ++row) {
      ui.console.MoveCursor(1, row);
      ui.console.ClearLineEnd();
    }
    Message(ui, page);
    rowsShown = page.size() <= static_cast<size_t>(kColumns)
                    ? 1
                    : static_cast<int>(WrapText(page, kColumns, kMessageLines).size());
    WaitOnClearRow(ui);
  }
}

void OfferToSaveChanges(Session& session) {
  if (!session.unsavedChanges) return;
  Message(session.ui, "CURRENT SYSTEM DATA HAVE NOT BEEN SAVED");
  if (AskYesNo(session.ui, "Save current system data?") == kYes) FileHandling(session);
}

void FileHandling(Session& session) {
  int16_t fileMenuChoice = kDirectory;
  for (;;) {
    ShowTitle(session.ui, "FILE HANDLING");
    RunMenu(session.ui, fileMenuColumn, fileMenu, fileMenuChoice);
    switch (fileMenuChoice) {
      case kDirectory:
        ListDirectory(session);
        break;
      case kSave:
        SaveSystem(session);
        break;
      case kLoad:
        LoadSystem(session);
        break;
      case kChangePath:
        ChangeDrivePath(session);
        break;
      default:
        return;
    }
  }
}

void SaveSystem(Session& session) {
  Ui& ui = session.ui;
  int16_t overwriteChoice = kOverwrite;
  // Why the last name could not be used; shown on row 22 when the name is asked again.
  std::string refusal;
  for (;;) {
    ShowTitle(ui, "SAVE SYSTEM DATA");
    if (!refusal.empty()) Message(ui, refusal);
    Prompt(ui, "Enter Name of File to Contain System Data ");
    const std::string name = ReadLine(ui, kFileNameLength).value_or("");
    if (name.empty()) return;  // an empty name or Esc

    std::string reason;
    switch (CheckFile(name, reason)) {
      case FileCheck::kUsable:
        Message(ui, "The File, " + name + ", Already Exists");
        RunMenu(ui, overwriteMenuColumn, overwriteMenu, overwriteChoice);
        if (overwriteChoice == kChangeName) {
          refusal.clear();
          continue;
        }
        break;
      case FileCheck::kDirectory:
        refusal = "The Name, " + name + ", Is a Directory";
        continue;
      case FileCheck::kNoAccess:
        refusal = "The File, " + name + ", Cannot Be Written (" + reason + ")";
        continue;
      case FileCheck::kMissing:
        break;
    }

    // The program's own system file, unless the name ends in .txt (a text prescription) or
    // .zmx (the interchange format).
    const LensFileFormat format = FormatForFileName(name);
    const LensFileBytes file = WriteLensFile(session.lens, format);
    if (!file.bytes) {
      // No other name can help: the data themselves cannot be stored.
      Message(ui, "Not Saved: " + file.error);
      WaitOnClearRow(ui);
      return;
    }
    std::string error;
    if (!ReplaceFile(name, *file.bytes, error)) {
      refusal = "The File, " + name + ", Cannot Be Saved (" + error + ")";
      continue;
    }
    session.unsavedChanges = false;
    if (const std::string_view note = WhatTheFileDoesNotKeep(session.lens, format); !note.empty()) {
      // Saved all the same: the file reads back with the same first-order colour at F, d and
      // C.  The file menu clears the screen at once, so the note waits for a key.
      Message(ui, note);
      WaitOnClearRow(ui);
    }
    if (!KeepsFocus(session.lens, format)) {
      // The image plane comes back at the located image.
      Message(ui, "THE FOCUS SHIFT IS NOT KEPT IN THIS FORMAT: NAME A .txt FILE TO KEEP IT");
      WaitOnClearRow(ui);
    }
    return;
  }
}

void LoadSystem(Session& session) {
  Ui& ui = session.ui;
  for (;;) {
    ShowTitle(ui, "LOAD SYSTEM DATA");
    Prompt(ui, "Enter Name of File to retrieve ");
    const std::string name = ReadLine(ui, kFileNameLength).value_or("");
    if (name.empty()) return;  // an empty name or Esc

    // Any of the three formats, told by its content; the whole file is checked first.
    const LensFileLoad load = LoadLensFile(name);
    if (load.result == LoadResult::kLoaded) {
      // The file is sound: only now is there something to lose, so only now ask.
      OfferToSaveChanges(session);
      session.lens = load.lens;
      session.unsavedChanges = false;
      ShowLoadNotes(ui, name, load.notes);
      return;
    }
    Message(ui, LoadRefusal(name, load));
    const int16_t tryAgain = AskYesNo(ui, "Do you want to try again?");
    if (tryAgain != kYes) return;
  }
}

void ListDirectory(Session& session) {
  Ui& ui = session.ui;
  ShowTitle(ui, "GET DIRECTORY");
  Prompt(ui, "Enter File Specification String ");
  const std::string pattern = ReadLine(ui, kPatternLength).value_or("");
  ui.console.MoveCursor(1, kListingRow);
  if (pattern.empty()) return;

  const DirectoryListing listing = ListMatchingNames(pattern);
  LayOutNames(listing.names, "", [&ui](const std::string& text) { ui.console.Write(text); });
  if (!listing.error.empty()) Message(ui, listing.error);

  if (AskToPrint(ui, "Send directory to printer?")) {
    // The printer takes whole lines: the entries go out as one line, as the listing always has.
    std::string line;
    LayOutNames(ListMatchingNames(pattern).names, kPrintoutMargin,
                [&line](const std::string& text) { line += text; });
    Printout printout(ui);
    printout.RawLine(line);
    printout.Finish();
  }
}

void ChangeDrivePath(Session& session) {
  Ui& ui = session.ui;
  ShowTitle(ui, "CHANGE DEFAULT DRIVE / PATH");
  Prompt(ui, "Enter Drive / Path String ");
  const std::string path = ReadLine(ui, kPathLength).value_or("");
  if (path.empty()) return;  // an empty name or Esc
  if (!ChangeDirectory(path)) {
    Message(ui, "Cannot find directory");
    // The file menu clears the screen at once: wait, so that the failure is seen.
    WaitOnClearRow(ui);
  }
}

}  // namespace lumivane
