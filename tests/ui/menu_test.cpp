#include "ui/menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ui_fixture.h"

namespace lumivane {
namespace {

constexpr MenuTable kColours = MakeMenu({"Red", "Green", "Blue"});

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
    ASSERT_EQ(table->Keys().size(), 2u * table->count) << table->items[0];
    for (int k = 0; k < table->count; ++k) {
      EXPECT_FALSE(table->items[k].empty());
      EXPECT_LE(table->items[k].size(), 34u);
      EXPECT_TRUE(std::islower(static_cast<unsigned char>(table->Keys()[k])));
      EXPECT_EQ(std::toupper(table->Keys()[k]), table->Keys()[k + table->count]);
    }
  }
  EXPECT_EQ(surfaceMenuFinite.items[2], "Radius of surface opening. . . . .");
  EXPECT_EQ(surfaceMenuInfinite.items[2], "Field angle. . . . . . . . . . . .");
}

// Every menu's key letters, read from the capitals of its items, are the letters the program's
// menus have always answered to, lower case then upper case, one per item.
TEST(MenuTables, KeyLettersAreTheProgramsOwn) {
  struct KeyCase {
    const char* name;
    const MenuTable& menu;
    std::string_view keys;
  };
  const KeyCase cases[] = {
      {"mainMenu", mainMenu, "cmfdpteoqCMFDPTEOQ"},
      {"fileMenu", fileMenu, "dslcqDSLCQ"},
      {"overwriteMenu", overwriteMenu, "ocOC"},
      {"modifyMenu", modifyMenu, "madsqMADSQ"},
      {"surfaceMenuFinite", surfaceMenuFinite, "csriaqCSRIAQ"},
      {"surfaceMenuInfinite", surfaceMenuInfinite, "csfiaqCSFIAQ"},
      {"paraxialMenu", paraxialMenu, "tiacsvqTIACSVQ"},
      {"arbitraryRayMenu", arbitraryRayMenu, "bhapqBHAPQ"},
      {"exactMenu", exactMenu, "crliadsqCRLIADSQ"},
      {"absoluteRayFiniteMenu", absoluteRayFiniteMenu, "xyzlmnwpqXYZLMNWPQ"},
      {"absoluteRayInfiniteMenu", absoluteRayInfiniteMenu, "rafwpqRAFWPQ"},
      {"relativeRayFiniteMenu", relativeRayFiniteMenu, "haowpqHAOWPQ"},
      {"relativeRayInfiniteMenu", relativeRayInfiniteMenu, "hafwpqHAFWPQ"},
      {"rayInterceptMenu", rayInterceptMenu, "odpqODPQ"},
      {"spotDiagramMenu", spotDiagramMenu, "nowpqNOWPQ"},
      {"optimizationMenuTable", optimizationMenuTable, "vafocpqVAFOCPQ"},
      {"variableMenuTable", variableMenuTable, "csiaqCSIAQ"},
      {"aberrationMenuTable", aberrationMenuTable, "acstdxlmqACSTDXLMQ"},
      {"focalMenuTable", focalMenuTable, "twqTWQ"},
      {"outputMenuTable", outputMenuTable, "eamjcfgpqEAMJCFGPQ"},
      {"controlMenuTable", controlMenuTable, "ameqAMEQ"},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(c.menu.Keys(), c.keys) << c.name;
    EXPECT_EQ(2 * c.menu.count, static_cast<int>(c.keys.size())) << c.name;
    for (int k = 0; k < c.menu.count; ++k) EXPECT_FALSE(c.menu.items[k].empty()) << c.name;
  }
}

// A menu built while the program runs (from a list of analyses) is checked the same way: an
// item without a capital or two items with one letter are refused, not shown with a dead key.
TEST(MenuTables, ItemsWithoutOrSharingAKeyAreRefused) {
  const MenuItem noCapital[] = {"Red", "green"};
  const MenuItem shared[] = {"Red", "Rose"};
  const MenuItem sharedByKey[] = {"Red", {"Rose", 'r'}};
  const MenuItem tooMany[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
  EXPECT_ANY_THROW(MakeMenu(noCapital));
  EXPECT_ANY_THROW(MakeMenu(shared));
  EXPECT_ANY_THROW(MakeMenu(sharedByKey));
  EXPECT_ANY_THROW(MakeMenu(tooMany));
  const MenuItem fine[] = {"Red", "Green", "bLue", {"Rose", 'o'}};
  EXPECT_EQ(MakeMenu(fine).Keys(), "rgloRGLO");
}

}  // namespace
}  // namespace lumivane

namespace lumivane {
namespace {

// The one list of analyses: names unique (they are `--only`'s words), every analysis a report
// holds has a title and a line of help, and every item a menu offers for an analysis is the
// item that menu shows.
TEST(AnalysisList, NamesAreUniqueAndEveryMenuShowsItsAnalyses) {
  std::set<std::string_view> names;
  for (const Analysis& analysis : Analyses()) {
    SCOPED_TRACE(analysis.name);
    EXPECT_TRUE(names.insert(analysis.name).second) << "two analyses share a name";
    EXPECT_EQ(FindAnalysis(analysis.name), &analysis);
    EXPECT_FALSE(analysis.title.empty());
    if (analysis.parts) {
      EXPECT_FALSE(analysis.summary.empty());
    }
    if (analysis.menu == AnalysisMenu::kMain) {
      const auto end = mainMenu.items.begin() + mainMenu.count;
      EXPECT_NE(std::find(mainMenu.items.begin(), end, analysis.menuItem), end);
    }
  }
  EXPECT_EQ(FindAnalysis("no-such-analysis"), nullptr);
  // The menus made of analyses: one item each, in the list's order, then Quit.
  for (const auto& [menu, table] : {std::pair{AnalysisMenu::kParaxial, &paraxialMenu},
                                    std::pair{AnalysisMenu::kExact, &exactMenu}}) {
    const std::vector<const Analysis*> analyses = AnalysesOfMenu(menu);
    ASSERT_EQ(table->count, static_cast<int>(analyses.size()) + 1);
    for (size_t k = 0; k < analyses.size(); ++k) EXPECT_EQ(table->items[k], analyses[k]->menuItem);
    EXPECT_EQ(table->items[analyses.size()].substr(0, 4), "Quit");
  }
}

}  // namespace
}  // namespace lumivane
