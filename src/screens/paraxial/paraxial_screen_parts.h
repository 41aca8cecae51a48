#pragma once
// The screens of the paraxial menu and what they share.

#include <string>

#include "core/paraxial/paraxial_core.h"
#include "screens/session.h"

namespace lumivane {

void ShowParaxialTable(Session& session);
void ShowImageSizeAndLocation(Session& session);
void TraceArbitraryRay(Session& session);
void ShowCardinalPoints(Session& session);
void ShowStopsPupilsWindows(Session& session);
void ShowVignetting(Session& session);

// When `check` failed, explains why on row 22, waits for a key and returns true: the screen
// then shows nothing else.
bool RefuseSystem(Ui& ui, const ParaxialCheck& check);

}  // namespace lumivane
