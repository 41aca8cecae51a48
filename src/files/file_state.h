#pragma once
// What the file menu and the save and load dialogues keeps between visits, for the whole run.

namespace lumivane {

struct FileState {};

}  // namespace lumivane
