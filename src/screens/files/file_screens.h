#pragma once

#include <string>
#include <vector>

#include "screens/session.h"

namespace lumivane {

// The file menu: directory, save, load, change directory.
void FileHandling(Session& session);
// When the lens data are unsaved, says so on row 22 and asks "Save current system data?"; on
// Yes runs the whole file menu.
void OfferToSaveChanges(Session& session);

// Asks for a name and writes the lens system to that file, after asking before an existing
// file is replaced: the system file, or for a name ending in .txt a text prescription and in
// .zmx the interchange format.  An empty name returns to the file menu without saving.
void SaveSystem(Session& session);
// Asks for a name and replaces the lens system with the file's contents: a system file, a text
// prescription or a .zmx file, told by the content.  A file that is missing or not sound is
// refused with the try-again question.  An empty name returns.  Before a sound file replaces
// unsaved lens data, OfferToSaveChanges runs; afterwards ShowLoadNotes says what the reader
// adjusted.
void LoadSystem(Session& session);
// Shows what reading the file `name` adjusted to fit the program (a .zmx file's openings) on
// the message rows, as many notes a page as fit, each page waiting for a key.  Nothing when
// there are no notes.
void ShowLoadNotes(Ui& ui, const std::string& name, const std::vector<std::string>& notes);
// Lists the names that match a typed pattern, five to a row, and offers them to the printer.
void ListDirectory(Session& session);
// Changes the current directory, against which typed file names are taken.
void ChangeDrivePath(Session& session);

}  // namespace lumivane
