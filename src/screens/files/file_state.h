#pragma once
// What the file menu and the save and load dialogues keep between visits, for the whole run.

#include <string>

namespace lumivane {

struct FileState {
  // The name last typed at the save or load prompt.  It is kept, but every save and load asks
  // for a name afresh.
  std::string fileName;
};

}  // namespace lumivane
