#pragma once
// A screen fixture for the exact ray screens.

#include "exact/exact_lenses.h"
#include "platform/memory_console.h"
#include "screen_fixture.h"
#include "screens/exact/exact_screens.h"

namespace lumivane::exact_testing {

// Runs the exact menu on the in-memory console.
class ExactScreenTest : public ScreenTest {
 protected:
  // Puts `lens` in the session with its paraxial image already written, so the lens data that
  // the menu leaves can be compared with it whole.
  void Use(const LensSystem& lens) {
    session.lens = lens;
    WriteImage(session.lens, LocateImage(session.lens));
    before = session.lens;
  }
  // Runs the menu; the script ends with the screen still open (at its printer question, say),
  // so the screen is left by the exception of the empty key queue.
  void RunUntilScriptEnds() { EXPECT_THROW(ExactRayMenu(session), ScriptExhausted); }
  void RunToTheEnd() {
    ExactRayMenu(session);
    EXPECT_EQ(console.KeysLeft(), 0u);
  }
  LensSystem before;
};

}  // namespace lumivane::exact_testing
