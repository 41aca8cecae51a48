#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/lens/surface_shape.h"
#include "core/prescription/glass_catalog.h"
#include "paraxial/lens_samples.h"
#include "platform/memory_console.h"
#include "screen_fixture.h"
#include "screens/lens/lens_screens.h"

namespace lumivane {
namespace {

using testing_lenses::ChainOfLenses;
using testing_lenses::TwoLensExample;

constexpr const char* kHeader = "surf   curv        separation     clrad        nd           V";

class DisplaySystemDataTest : public ScreenTest {};

TEST_F(DisplaySystemDataTest, ListsThePrescriptionWithTheComputedImage) {
  session.lens = TwoLensExample();
  session.lens.abbe[1] = 64.17;
  console.Enter();  // No to the printer
  DisplaySystemData(session);
  EXPECT_EQ(RowText(1), "SYSTEM DATA");
  EXPECT_EQ(RowText(3), kHeader);
  // Line A: number, curv, 15 blanks, clrad; line B: 15 blanks, separation, 15 blanks, nd, V.
  EXPECT_EQ(RowText(5), " 0     0.000000                   10.000000");
  // Line B fields: separation in columns 16-28, nd in 44-56, V in 57-69.
  EXPECT_EQ(At(1, 6, 15), std::string(15, ' '));
  EXPECT_EQ(At(16, 6, 13), "   100.000000");
  EXPECT_EQ(At(29, 6, 15), std::string(15, ' '));
  EXPECT_EQ(At(44, 6, 13), "     1.000000");
  EXPECT_EQ(At(57, 6, 13), "     0.000000");
  EXPECT_EQ(RowText(7), " 1     0.020000                  100.000000");
  EXPECT_EQ(At(16, 8, 13), "    20.000000");
  EXPECT_EQ(At(57, 8, 13), "    64.170000");
  // The image distance (27.272727 for this system) and size (-4.545455) come from the
  // paraxial image, and stay in the lens data.
  EXPECT_EQ(At(16, 12, 13), "    27.272727");
  EXPECT_EQ(RowText(13), " 4     0.000000                   -4.545455");
  EXPECT_NEAR(session.lens.separation[3], 27.272727, 5e-7);
  EXPECT_FALSE(session.unsavedChanges);
  EXPECT_EQ(At(1, 23, 28), "Send system data to printer?");
  EXPECT_TRUE(printer.lines.empty());
}

TEST_F(DisplaySystemDataTest, InfinityIsTheSignedTest) {
  session.lens = TwoLensExample();
  session.lens.separation[0] = 1.0E10;
  session.lens.clrad[0] = 0.05;
  session.lens.separation[1] = -2.0E6;
  console.Enter();
  DisplaySystemData(session);
  EXPECT_EQ(At(16, 6, 13), "     INFINITY");
  EXPECT_EQ(At(31, 5, 13), "     0.050000");  // the field angle
  // Too wide for 13 columns: fewer decimals, within the column and a blank before it.
  EXPECT_EQ(At(16, 8, 15), " -2000000.000  ");
}

TEST_F(DisplaySystemDataTest, AfocalImageIsListedAsInfinity) {
  // Object in the focal plane of a lens of power 0.1: the image lies at infinity.
  session.lens = testing_lenses::MakeLens(10, 2, {{0.1, 0, 10}});
  console.Enter();
  DisplaySystemData(session);
  EXPECT_EQ(At(16, 8, 13), "     INFINITY");
  EXPECT_EQ(RowText(9), " 2     0.000000                   -0.200000");
}

TEST_F(DisplaySystemDataTest, SevenSurfacesFitOnePage) {
  session.lens = ChainOfLenses(7);
  // A pause would swallow the "y" and the Enter would answer No: nothing would be printed.
  console.Type("y");
  DisplaySystemData(session);
  EXPECT_EQ(At(1, 19, 2), " 7");
  EXPECT_EQ(At(1, 21, 2), " 8");  // the image line
  EXPECT_FALSE(printer.lines.empty());
}

TEST_F(DisplaySystemDataTest, EightSurfacesPauseAfterSurfaceSeven) {
  session.lens = ChainOfLenses(8);
  // With the pause the "y" is the key that continues; without it "y" would print.
  console.Type("y").Enter();
  DisplaySystemData(session);
  EXPECT_TRUE(printer.lines.empty());
  EXPECT_EQ(RowText(1), "SYSTEM DATA");
  EXPECT_EQ(RowText(3), kHeader);
  EXPECT_EQ(At(1, 5, 2), " 8");
  EXPECT_EQ(At(1, 7, 2), " 9");
  EXPECT_EQ(RowText(8), "");
}

TEST_F(DisplaySystemDataTest, PrintsTheTitleAndTheListWithMargin) {
  session.lens = TwoLensExample();
  console.Type("y");
  DisplaySystemData(session);
  // The printer check's empty line, the screen's title, the header, an empty line, the
  // screen's lines with the five-space margin, two empty lines.
  std::vector<std::string> expected = {"", "     SYSTEM DATA", std::string("     ") + kHeader, ""};
  for (int row = 5; row <= 13; ++row) expected.push_back("     " + RowText(row));
  expected.insert(expected.end(), {"", ""});
  EXPECT_EQ(printer.lines, expected);
}

TEST_F(DisplaySystemDataTest, SystemWithoutImageSaysSoAndKeepsItsData) {
  session.lens = TwoLensExample();
  SetGlass(session.lens, 1, 0, session.lens.abbe[1]);
  session.lens.separation[3] = 12;
  console.Enter();
  DisplaySystemData(session);
  EXPECT_EQ(RowText(22), "NO PARAXIAL IMAGE: THE INDEX AFTER SURFACE 1 IS ZERO");
  EXPECT_EQ(session.lens.separation[3], 12.0);
  EXPECT_EQ(At(16, 12, 13), "    12.000000");
}

// A conic or asphere is marked in the margin of its surface's line (under "shape" where no
// catalogue glass takes the margin), the lines left of it as a sphere's; its shape follows as a
// table of its own, one line a conic constant or term, with its own printout.
TEST_F(DisplaySystemDataTest, AShapedSurfaceIsMarkedAndItsShapeListed) {
  session.lens = TwoLensExample();
  MemoryConsole sphereConsole;
  MemoryPrinter spherePrinter;
  Session sphere(sphereConsole, spherePrinter);
  sphere.lens = session.lens;
  SetSurfaceShape(session.lens, 1, -1, {});
  SetSurfaceShape(session.lens, 2, 0, {0, 3e-6});
  EXPECT_THROW(DisplaySystemData(session), ScriptExhausted);  // at the first printer question
  EXPECT_EQ(RowText(1), "SYSTEM DATA");
  sphereConsole.Enter();
  DisplaySystemData(sphere);
  EXPECT_EQ(RowText(3), std::string(kHeader) + "         shape");
  EXPECT_EQ(RowText(7), sphereConsole.Row(7).substr(0, 69) + " conic");
  EXPECT_EQ(RowText(9), sphereConsole.Row(9).substr(0, 69) + " asphere");

  console.Enter();  // No to the system data's printout
  EXPECT_THROW(DisplaySystemData(session), ScriptExhausted);
  EXPECT_EQ(RowText(1), "SURFACE SHAPES");
  EXPECT_EQ(RowText(5), "     1  conic   -1.0000000000E+00");
  EXPECT_EQ(RowText(6), "     2  a4       3.0000000000E-06");
  console.Enter().Type("y");
  DisplaySystemData(session);
  ASSERT_GE(printer.lines.size(), 3u);
  EXPECT_EQ(printer.lines[1], "     SURFACE SHAPES");
  EXPECT_NE(std::find(printer.lines.begin(), printer.lines.end(),
                      "          1  conic   -1.0000000000E+00"),
            printer.lines.end());
}

// A catalogue glass is named on its gap's line after V, one blank from it, under "glass"; all
// before stands as for the model glass of the same nd and V.  The longest names (13 characters)
// do not fit the ten columns left of the screen's 80: the screen cuts them there with "~", the
// printout gives them whole.
TEST_F(DisplaySystemDataTest, ACatalogueGlassIsNamedAfterItsAbbeValue) {
  session.lens = TwoLensExample();
  SetGlass(session.lens, 1, FindGlass("N-BK7").glass);
  SetGlass(session.lens, 2, FindGlass("D-ZLaF52LA-25").glass);
  MemoryConsole modelConsole;
  MemoryPrinter modelPrinter;
  Session model(modelConsole, modelPrinter);
  model.lens = session.lens;
  for (int gap : {1, 2}) SetGlass(model.lens, gap, session.lens.nd[gap], session.lens.abbe[gap]);
  console.Type("y");
  DisplaySystemData(session);
  modelConsole.Type("y");
  DisplaySystemData(model);

  auto modelRow = [&](int row) {
    std::string line = modelConsole.Row(row);
    return line.erase(line.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(modelRow(3), kHeader);  // the model glasses' list as ever
  EXPECT_EQ(RowText(3), kHeader + std::string(9, ' ') + "glass");
  // Gap 1's line is row 8, gap 2's row 10; V ends in column 69.
  ASSERT_EQ(modelRow(8).size(), 69u);
  ASSERT_EQ(modelRow(10).size(), 69u);
  EXPECT_EQ(RowText(8), modelRow(8) + " N-BK7");
  EXPECT_EQ(RowText(10), modelRow(10) + " D-ZLaF52L~");
  for (int row : {5, 6, 7, 9, 11, 12, 13, 14}) EXPECT_EQ(RowText(row), modelRow(row)) << row;

  // The printout: the same lines with the names whole.
  std::vector<std::string> expected = modelPrinter.lines;
  ASSERT_EQ(expected.size(), printer.lines.size());
  ASSERT_EQ(expected[2], std::string("     ") + kHeader);
  expected[2] += std::string(9, ' ') + "glass";
  for (std::string& line : expected) {
    if (line == "     " + modelRow(8)) line += " N-BK7";
    if (line == "     " + modelRow(10)) line += " D-ZLaF52LA-25";
  }
  EXPECT_EQ(printer.lines, expected);
  EXPECT_NE(std::find(printer.lines.begin(), printer.lines.end(),
                      "     " + modelRow(10) + " D-ZLaF52LA-25"),
            printer.lines.end());
}

}  // namespace
}  // namespace lumivane
