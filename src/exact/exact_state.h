#pragma once
// What the exact ray screens (their typed values and wavelengths) keeps between visits, for the whole run.

namespace lumivane {

struct ExactState {};

}  // namespace lumivane
