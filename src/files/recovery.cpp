#include "files/recovery.h"

namespace lumivane {

std::string SaveRecoveryFile(const LensSystem&, const std::string&, std::string& error) {
  error = "system files cannot be written yet";
  return {};
}

}  // namespace lumivane
