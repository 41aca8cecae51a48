#pragma once

#include "screens/session.h"

namespace lumivane {

// The file menu: directory, save, load, change directory.
void FileHandling(Session& session);
// When the lens data are unsaved, says so on row 22 and asks "Save current system data?"; on
// Yes runs the whole file menu.
void OfferToSaveChanges(Session& session);

// Asks for a name and writes the lens system to that file, after asking before an existing
// file is replaced.  An empty name returns to the file menu without saving.
void SaveSystem(Session& session);
// Asks for a name and replaces the lens system with the file's contents; a file that is
// missing or not sound is refused with the try-again question.  An empty name returns.  Before
// a sound file replaces unsaved lens data, OfferToSaveChanges runs.
void LoadSystem(Session& session);
// Lists the names that match a typed pattern, five to a row, and offers them to the printer.
void ListDirectory(Session& session);
// Changes the current directory, against which typed file names are taken.
void ChangeDrivePath(Session& session);

}  // namespace lumivane
