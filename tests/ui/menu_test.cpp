#include "ui/menu.h"

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace lumivane {
namespace {

constexpr MenuTable kColours{{{"Red", "Green", "Blue"}}, "rgbRGB", 3};

class MenuTest : public UiTest {
 protected:
  // Runs the three-item menu at column 25 from `start` and returns the choice.
  int16_t Run(int16_t start) {
    int16_t choice = start;
    RunMenu(ui, 25, kColours, choice);
    return choice;
  }
  bool ItemHighlighted(int item) { return console.Highlighted(25, MenuRow(item)); }
};

struct MenuCase {
  const char* name;
  void (*keys)(MemoryConsole&);
  int16_t start;
  int16_t chosen;
};

TEST_F(MenuTest, ArrowsLettersAndEnter) {
  const MenuCase cases[] = {
      {"Enter keeps the start", [](MemoryConsole& c) { c.Enter(); }, 2, 2},
      {"Down", [](MemoryConsole& c) { c.Down().Enter(); }, 1, 2},
      {"Down wraps to 1", [](MemoryConsole& c) { c.Down().Enter(); }, 3, 1},
      {"Up wraps to last", [](MemoryConsole& c) { c.Up().Enter(); }, 1, 3},
      {"lower-case letter", [](MemoryConsole& c) { c.Type("b"); }, 1, 3},
      {"upper-case letter", [](MemoryConsole& c) { c.Type("G"); }, 3, 2},
      {"Left, Right, F1 ignored", [](MemoryConsole& c) { c.Left().Right().Extended(59).Enter(); },
       2, 2},
  };
  for (const MenuCase& c : cases) {
    MemoryConsole console;
    MemoryPrinter printer;
    Ui ui{console, printer};
    c.keys(console);
    int16_t choice = c.start;
    RunMenu(ui, 25, kColours, choice);
    EXPECT_EQ(choice, c.chosen) << c.name;
    EXPECT_EQ(ui.lastKey, kEnterKey) << c.name;
    EXPECT_EQ(console.KeysLeft(), 0u) << c.name;
    for (int item = 1; item <= 3; ++item) {
      EXPECT_EQ(console.Highlighted(25, MenuRow(item)), item == c.chosen) << c.name;
    }
  }
}

TEST_F(MenuTest, LayoutOfItemsAndPrompt) {
  console.Enter();
  Run(1);
  EXPECT_EQ(At(25, 4, 3), "Red");
  EXPECT_EQ(At(25, 6, 5), "Green");
  EXPECT_EQ(At(25, 8, 4), "Blue");
  EXPECT_EQ(RowText(23), "Select Option with key letter or arrows");
}

TEST_F(MenuTest, WrongKeyMessageStaysAfterAnArrow) {
  console.Type("x").Down().Enter();
  EXPECT_EQ(Run(1), 2);
  EXPECT_EQ(RowText(22), "YOU MUST USE A KEY LETTER OR UP OR DOWN ARROWS");
  EXPECT_TRUE(ItemHighlighted(2));
  EXPECT_FALSE(ItemHighlighted(1));
}

TEST_F(MenuTest, MainMenuUsesRows4To20) {
  console.Type("q");
  int16_t choice = 1;
  RunMenu(ui, mainMenuColumn, mainMenu, choice);
  EXPECT_EQ(choice, 9);
  EXPECT_EQ(RowText(4), std::string(24, ' ') + "Create a system");
  EXPECT_EQ(RowText(20), std::string(24, ' ') + "Quit (exit program)");
}

// Every table keeps the shape the engine relies on: one lower-case letter per item, then the
// same letters in upper case, and no empty item.
TEST(MenuTablesTest, KeyStringsMatchTheItems) {
  const MenuTable* tables[] = {&mainMenu,
                               &fileMenu,
                               &overwriteMenu,
                               &modifyMenu,
                               &surfaceMenuFinite,
                               &surfaceMenuInfinite,
                               &paraxialMenu,
                               &arbitraryRayMenu,
                               &exactMenu,
                               &absoluteRayFiniteMenu,
                               &absoluteRayInfiniteMenu,
                               &relativeRayFiniteMenu,
                               &relativeRayInfiniteMenu,
                               &rayInterceptMenu,
                               &spotDiagramMenu,
                               &optimizationMenuTable,
                               &variableMenuTable,
                               &aberrationMenuTable,
                               &focalMenuTable,
                               &outputMenuTable,
                               &controlMenuTable};
  for (const MenuTable* table : tables) {
    ASSERT_GE(table->count, 1);
    ASSERT_LE(table->count, 9);
    ASSERT_EQ(table->keys.size(), 2u * table->count) << table->items[0];
    for (int k = 0; k < table->count; ++k) {
      EXPECT_FALSE(table->items[k].empty());
      EXPECT_LE(table->items[k].size(), 34u);
      EXPECT_TRUE(std::islower(static_cast<unsigned char>(table->keys[k])));
      EXPECT_EQ(std::toupper(table->keys[k]), table->keys[k + table->count]);
    }
  }
  EXPECT_EQ(surfaceMenuFinite.items[2], "Radius of surface opening. . . . .");
  EXPECT_EQ(surfaceMenuInfinite.items[2], "Field angle. . . . . . . . . . . .");
}

}  // namespace
}  // namespace lumivane
