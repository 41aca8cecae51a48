#pragma once
// A session on the in-memory console and printer, for screen tests.

#include "screens/session.h"
#include "ui_fixture.h"

namespace lumivane {

class ScreenTest : public ConsoleTest {
 protected:
  Session session{console, printer};
};

}  // namespace lumivane
