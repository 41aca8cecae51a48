// The whole program on the test console, fed long seeded random sequences of keys, numbers and
// lines.  It must never crash or hang, keep lastSurface within the arrays, and leave the object
// distance as it was after an exact-ray screen.  Under the sanitizer build this also catches any
// write outside the arrays.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "app/program.h"
#include "files/temp_directory.h"
#include "platform/memory_console.h"

namespace lumivane {
namespace {

constexpr int kExactItem = 7;

// Checks the session's invariants at every key the program reads.
class WatchingConsole : public MemoryConsole {
 public:
  Session* session = nullptr;
  uint8_t ReadKeyCode() override {
    if (session) Check();
    return MemoryConsole::ReadKeyCode();
  }

 private:
  void Check() {
    const LensSystem& lens = session->lens;
    ASSERT_GE(lens.lastSurface, 0);
    ASSERT_LE(lens.lastSurface, kMaxLastSurface);
    if (Row(1).rfind("MAIN MENU", 0) != 0) {
      inMainMenu_ = false;
      return;
    }
    // Back at the main menu from a screen: its choice variable still names that screen.
    if (!inMainMenu_ && session->mainMenuChoice == kExactItem) {
      ASSERT_EQ(lens.separation[0], separationBefore_) << "after the exact screens";
    }
    inMainMenu_ = true;
    separationBefore_ = lens.separation[0];
  }
  bool inMainMenu_ = true;
  double separationBefore_ = 0;
};

// Random input that reaches deep into the screens: key letters of every menu, numbers (valid and
// not), whole lines, arrows and Enter.
void FeedRandomInput(MemoryConsole& console, std::mt19937& random, int count) {
  const std::string letters = "cmfdpteoqsrlwiayhnbvxzgjkCMFDPTEOQ";
  const char* numbers[] = {"0",    "1",   "2",     "3",   "-1",   "25", "26",  "0.02", "10",
                           "1e10", "1E6", "-0.05", "1.5", "100",  ".5", "abc", "7",    "1.7E38",
                           "5",    "0.1", "-20",   "64",  "1e-9", "40", "8"};
  std::uniform_int_distribution<int> kind(0, 9);
  for (int i = 0; i < count; ++i) {
    switch (kind(random)) {
      case 0:
      case 1:
      case 2:
        console.Key(letters[random() % letters.size()]);
        break;
      case 3:
      case 4:
        console.Line(numbers[random() % std::size(numbers)]);
        break;
      case 5:
        console.Enter();
        break;
      case 6:
        console.Extended(static_cast<uint8_t>(
            std::array<int, 6>{kUpCode, kDownCode, kLeftCode, kRightCode, 59, 83}[random() % 6]));
        break;
      case 7:
        console.Type(random() % 2 ? "y" : "n");
        break;
      case 8:
        console.Key(static_cast<uint8_t>(random() % 128));  // anything, control codes too
        break;
      default:
        console.Key(kBackspaceKey);
        break;
    }
  }
}

TEST(KeyboardFuzzTest, RandomKeysNeverBreakTheProgram) {
  // File names typed at random land in a scratch directory several levels deep, so that a random
  // "change directory" cannot climb out of it.
  const TempDirectory root;
  ASSERT_FALSE(root.Path().empty());
  const std::filesystem::path work = root / "a/b/c/d/e/f";
  std::filesystem::create_directories(work);
  const CurrentDirectory here(work);

  const int runs = 300;
  for (int seed = 1; seed <= runs; ++seed) {
    std::mt19937 random(seed);
    WatchingConsole console;
    MemoryPrinter printer;
    printer.ready = seed % 7 != 0;  // now and then a printer that is off
    Session session(console, printer, work.string());
    console.session = &session;
    console.Key(' ');
    FeedRandomInput(console, random, 4000);
    try {
      // Quitting ends one life of the program; the same session starts again on the keys left,
      // so every run uses all its keys.
      while (console.KeysLeft() > 0) RunProgram(session);
    } catch (const ScriptExhausted&) {
      // The normal end of a run: the keys ran out somewhere in a screen.
    }
    ASSERT_FALSE(testing::Test::HasFatalFailure()) << "seed " << seed;
    std::filesystem::current_path(work);  // a random run may have changed it
  }
}

}  // namespace
}  // namespace lumivane
