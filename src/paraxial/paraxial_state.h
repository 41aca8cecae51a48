#pragma once
// What the paraxial screens (menu position, arbitrary ray values) keeps between visits, for the whole run.

namespace lumivane {

struct ParaxialState {};

}  // namespace lumivane
