#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/glass/dispersion.h"
#include "core/lens/surface_shape.h"
#include "core/prescription/glass_catalog.h"
#include "core/text/number_format.h"
#include "platform/memory_console.h"
#include "screen_fixture.h"
#include "screens/lens/glass_entry.h"
#include "screens/lens/lens_screens.h"
#include "ui/menu.h"

namespace lumivane {
namespace {

class EditorTest : public ScreenTest {
 protected:
  // The value shown for editor item k (column 54, 13 wide).
  std::string Value(int item) { return At(54, MenuRow(item), 13); }
};

TEST_F(EditorTest, CreateAsksTheCountThenOpensSurfaceZero) {
  console.Line("2");
  EXPECT_THROW(CreateSystem(session), ScriptExhausted);  // stops at the first editor menu
  EXPECT_EQ(RowText(1), "SURFACE 0 DATA");
  EXPECT_EQ(Value(1), "     0.000000");
  EXPECT_EQ(Value(2), "     0.000000");
  EXPECT_EQ(Value(3), "     0.000000");
  EXPECT_EQ(Value(4), "     1.000000");
  EXPECT_EQ(Value(5), "     0.000000");
  EXPECT_EQ(At(20, 8, 34), "Radius of surface opening. . . . .");
  EXPECT_EQ(session.lens.lastSurface, 2);
  EXPECT_TRUE(session.unsavedChanges);
}

TEST_F(EditorTest, CreateEditsEverySurfaceInTurn) {
  console.Line("2").Type("q").Type("q");
  EXPECT_THROW(CreateSystem(session), ScriptExhausted);
  EXPECT_EQ(RowText(1), "SURFACE 2 DATA");
}

TEST_F(EditorTest, CreateWithNoLensSurfaceEditsOnlyTheObject) {
  console.Line("0").Type("q");
  CreateSystem(session);
  EXPECT_EQ(session.lens.lastSurface, 0);
  EXPECT_EQ(console.KeysLeft(), 0u);
}

TEST_F(EditorTest, CreateRefusesCountsTheArraysCannotHold) {
  console.Line("26").Line("-1").Line("abc").Line("2.5").Line("1");
  EXPECT_THROW(CreateSystem(session), ScriptExhausted);
  EXPECT_EQ(session.lens.lastSurface, 1);
  EXPECT_EQ(RowText(1), "SURFACE 0 DATA");
}

TEST_F(EditorTest, CreateRefusalMessageOnRow22) {
  console.Line("26");
  EXPECT_THROW(CreateSystem(session), ScriptExhausted);
  EXPECT_EQ(At(1, 22, 41), "THE NUMBER OF SURFACES MUST BE FROM 0 TO ");
  EXPECT_EQ(RowText(23), "Enter the number of surfaces in the optical system 26");
}

// Esc at the surface count leaves Create with the old system as it was, still unsaved.
TEST_F(EditorTest, EscAtCreatesCountKeepsTheOldSystem) {
  session.lens.lastSurface = 1;
  session.lens.curv[1] = 0.02;
  session.unsavedChanges = true;
  const LensSystem before = session.lens;
  console.Type("n").Type("3").Key(kEscapeKey);  // do not save; then Esc at the count
  CreateSystem(session);
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_TRUE(session.lens == before);
  EXPECT_TRUE(session.unsavedChanges);
  EXPECT_EQ(RowText(1), "CREATE A NEW SYSTEM");
}

TEST_F(EditorTest, CreateResetsThePrescription) {
  session.lens.curv[4] = 3;
  session.lens.nd[9] = 1.7;
  console.Line("1");
  EXPECT_THROW(CreateSystem(session), ScriptExhausted);
  LensSystem fresh;
  fresh.lastSurface = 1;
  EXPECT_EQ(session.lens, fresh);
}

TEST_F(EditorTest, CreateAsksToSaveUnsavedDataFirst) {
  session.unsavedChanges = true;
  EXPECT_THROW(CreateSystem(session), ScriptExhausted);
  EXPECT_EQ(RowText(22), "CURRENT SYSTEM DATA HAVE NOT BEEN SAVED");
  EXPECT_EQ(At(1, 23, 25), "Save current system data?");
}

TEST_F(EditorTest, CreateWithSavedDataAsksNoQuestion) {
  EXPECT_THROW(CreateSystem(session), ScriptExhausted);
  EXPECT_EQ(RowText(23), "Enter the number of surfaces in the optical system");
}

TEST_F(EditorTest, InfiniteSeparationSwitchesToTheFieldAngle) {
  session.lens.lastSurface = 1;
  // Separation 1E10, then item 3, which now asks for the field angle.
  console.Type("s").Line("1E10").Type("f");
  EXPECT_THROW(EditSurface(session, 0), ScriptExhausted);
  EXPECT_EQ(Value(2), "     INFINITY");
  EXPECT_EQ(At(20, 8, 34), "Field angle. . . . . . . . . . . .");
  EXPECT_EQ(RowText(23), "Enter Field Angle (radians)");
  EXPECT_EQ(session.lens.separation[0], 1.0E10);
}

TEST_F(EditorTest, SeparationOfExactlyOneMillionIsInfinite) {
  session.lens.separation[1] = 1.0E6;
  EXPECT_THROW(EditSurface(session, 1), ScriptExhausted);
  EXPECT_EQ(Value(2), "     INFINITY");
  session.lens.separation[1] = -2.0E6;  // the signed value counts
  EXPECT_THROW(EditSurface(session, 1), ScriptExhausted);
  EXPECT_EQ(At(54, MenuRow(2), 15), " -2000000.000  ");  // too wide: fewer decimals
}

TEST_F(EditorTest, ValuesAreStoredAndDispersionFollowsEachGlassEntry) {
  session.lens.lastSurface = 2;
  console.Type("c").Line("0.025").Type("r").Line("12.5").Type("i").Line("1.5168");
  console.Type("a").Line("64.17");
  // The derived indices follow each entry at once, not only on Quit: a lens is never stale.
  EXPECT_THROW(EditSurface(session, 1), ScriptExhausted);
  EXPECT_NEAR(session.lens.nShort[1], 1.522429, 5e-7);
  EXPECT_NEAR(session.lens.nLong[1], 1.514376, 5e-7);
  EXPECT_EQ(Value(1), "     0.025000");
  EXPECT_EQ(Value(3), "    12.500000");
  EXPECT_TRUE(console.Highlighted(20, MenuRow(5)));  // the item just used stays highlighted
  console.Type("i").Line("1.0");                     // back to air: no dispersion left
  EXPECT_THROW(EditSurface(session, 1), ScriptExhausted);
  EXPECT_EQ(session.lens.nShort[1], 1.0);
  EXPECT_EQ(session.lens.dispersion[1], 0.0);
  console.Type("q");
  EditSurface(session, 1);
  EXPECT_EQ(session.lens.curv[1], 0.025);
  EXPECT_EQ(session.lens.clrad[1], 12.5);
}

// For an object at infinity the value is the tangent of the field angle; the editor tells the
// real angle it means.  tan 20 deg = 0.363970234.
TEST_F(EditorTest, AFieldValueAtInfinityIsToldBackAsItsRealAngle) {
  session.lens.separation[0] = 1.0E10;
  console.Type("f").Line("0.363970234266");
  EXPECT_THROW(EditSurface(session, 0), ScriptExhausted);
  EXPECT_EQ(RowText(22), "field angle 20.000000 degrees");
  EXPECT_EQ(Value(3), "     0.363970");
  console.Type("c").Line("0.5");  // the next entry clears it
  EXPECT_THROW(EditSurface(session, 0), ScriptExhausted);
  EXPECT_EQ(RowText(22), "");
  // A clear radius of a finite object is a length: nothing to tell.
  session.lens.separation[0] = 100.0;
  console.Type("r").Line("0.5");
  EXPECT_THROW(EditSurface(session, 0), ScriptExhausted);
  EXPECT_EQ(RowText(22), "");
}

// Esc at a value prompt changes nothing and goes back to the editor's menu.
TEST_F(EditorTest, EscAtAValuePromptKeepsTheValue) {
  session.lens.lastSurface = 1;
  session.lens.curv[1] = 0.02;
  SetGlass(session.lens, 1, 1.5168, 64.17);
  const LensSystem before = session.lens;
  for (const char* key : {"c", "s", "r", "i", "a"}) {
    console.Type(key).Type("12").Key(kEscapeKey);
    EXPECT_THROW(EditSurface(session, 1), ScriptExhausted) << key;
    EXPECT_EQ(RowText(1), "SURFACE 1 DATA") << key;
    EXPECT_TRUE(session.lens == before) << key;
  }
  EXPECT_EQ(Value(1), "     0.020000");
}

TEST_F(EditorTest, PromptsOfEachItem) {
  struct PromptCase {
    char key;
    const char* prompt;
  };
  const PromptCase cases[] = {{'c', "Enter Curvature (or thin lens power)"},
                              {'s', "Enter Separation"},
                              {'r', "Enter Clear Radius"},
                              {'i', "Enter Index at middle wavelength"},
                              {'a', "Enter Abbe value"}};
  for (const PromptCase& c : cases) {
    MemoryConsole console;
    MemoryPrinter printer;
    Session session(console, printer);
    console.Key(c.key);
    EXPECT_THROW(EditSurface(session, 0), ScriptExhausted);
    std::string row = console.Row(23);
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(row, c.prompt);
  }
}

// The index prompt takes a catalogue glass by name: the gap gets the glass itself, with its
// maker's dispersion formula, so that nd and V are the formula's, which reproduce the published
// values (SCHOTT's N-BK7 nd 1.51680, V 64.17; F2 nd 1.62004, V 36.37; OHARA's S-BAL 2 nd
// 1.57099, V 50.80) to within a unit of nd's last digit and V's.  The redrawn menu names the
// glass after the index, and row 22 confirms it with the values the gap now has.
TEST_F(EditorTest, AGlassNameAtTheIndexPromptSetsTheCatalogueGlass) {
  struct GlassCase {
    const char* typed;
    const char* name;
    const char* maker;
    const char* key;  // as the menu names it
    double nd, abbe;  // as the catalogue publishes them
  };
  const GlassCase cases[] = {
      {"N-BK7", "N-BK7", "SCHOTT", "N-BK7", 1.5168, 64.17},
      {"n-bk7", "N-BK7", "SCHOTT", "N-BK7", 1.5168, 64.17},
      {"SCHOTT:F2", "F2", "SCHOTT", "SCHOTT:F2", 1.62004, 36.37},
      // OHARA writes a space in its names; the whole line is the name, with or without it.
      {"S-BAL 2", "S-BAL 2", "OHARA", "S-BAL2", 1.57099, 50.8},
      {"  s-bal 2 ", "S-BAL 2", "OHARA", "S-BAL2", 1.57099, 50.8},
      {"OHARA:S-BAL 2", "S-BAL 2", "OHARA", "S-BAL2", 1.57099, 50.8},
      {"S-BAL2", "S-BAL 2", "OHARA", "S-BAL2", 1.57099, 50.8},
  };
  for (const GlassCase& c : cases) {
    SCOPED_TRACE(c.typed);
    MemoryConsole console;
    MemoryPrinter printer;
    Session session(console, printer);
    session.lens.lastSurface = 2;
    console.Type("i").Line(c.typed);
    EXPECT_THROW(EditSurface(session, 1), ScriptExhausted);
    const LensSystem& lens = session.lens;
    const std::optional<Glass> glass = GapGlass(lens, 1);
    ASSERT_TRUE(glass.has_value());
    EXPECT_EQ(glass->name, c.name);
    EXPECT_EQ(glass->maker, c.maker);
    EXPECT_NEAR(lens.nd[1], c.nd, 1e-5);
    EXPECT_NEAR(lens.abbe[1], c.abbe, 0.01);
    // The indices are the maker's formula's at F, d and C, not a model glass's.
    EXPECT_EQ(lens.nShort[1], FormulaIndex(*glass->formula, kShortWavelength));
    EXPECT_EQ(lens.nMiddle[1], FormulaIndex(*glass->formula, kMiddleWavelength));
    EXPECT_EQ(lens.nLong[1], FormulaIndex(*glass->formula, kLongWavelength));
    std::string row = console.Row(22);
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(row, std::string(c.name) + " (" + c.maker + "): nd " + Fixed(lens.nd[1], 1, 6) +
                       ", V " + Fixed(lens.abbe[1], 1, 6));
    std::string indexRow = console.Row(MenuRow(4));
    indexRow.erase(indexRow.find_last_not_of(' ') + 1);
    EXPECT_EQ(indexRow.substr(53), Fixed(lens.nd[1], 13, 6) + " " + c.key);
    EXPECT_EQ(console.TextAt(54, MenuRow(5), 13), Fixed(lens.abbe[1], 13, 6));
    // The glass prompt's hint is gone with the prompt; the redrawn menu says what F4 does.
    std::string hint = console.Row(25);
    hint.erase(hint.find_last_not_of(' ') + 1);
    EXPECT_EQ(hint, kShapeHint);
  }
}

// The longest name of the catalogue fits whole after the index, up to the screen's last column.
TEST_F(EditorTest, TheLongestGlassNameFitsAfterTheIndex) {
  const Glass* longest = &GlassCatalogue().front();
  for (const Glass& glass : GlassCatalogue())
    if (GlassKey(glass).size() > GlassKey(*longest).size()) longest = &glass;
  const std::string key = GlassKey(*longest);
  session.lens.lastSurface = 1;
  SetGlass(session.lens, 1, *longest);
  EXPECT_THROW(EditSurface(session, 1), ScriptExhausted);
  EXPECT_EQ(At(54, MenuRow(4), 14), Fixed(session.lens.nd[1], 13, 6) + " ");
  EXPECT_EQ(At(68, MenuRow(4), static_cast<int>(key.size())), key);
  EXPECT_EQ(RowText(MenuRow(4) + 1), "");  // nothing ran over into the next row
}

TEST_F(EditorTest, TheConfirmationIsShownOnceAndANumberMakesAModelGlass) {
  session.lens.lastSurface = 1;
  console.Type("i").Line("N-BK7");
  EXPECT_THROW(EditSurface(session, 1), ScriptExhausted);
  const double abbe = session.lens.abbe[1];  // N-BK7's, from its formula
  EXPECT_EQ(RowText(22).rfind("N-BK7 (SCHOTT): nd 1.516800, V ", 0), 0u) << RowText(22);
  console.Type("r").Line("8");  // the next entry's redraw clears it
  EXPECT_THROW(EditSurface(session, 1), ScriptExhausted);
  EXPECT_EQ(RowText(22), "");
  EXPECT_EQ(At(68, MenuRow(4), 5), "N-BK7");  // the glass is still named
  console.Type("i").Line("1.6");              // a number: a model glass of that nd and the gap's V
  EXPECT_THROW(EditSurface(session, 1), ScriptExhausted);
  EXPECT_EQ(RowText(22), "");
  EXPECT_EQ(session.lens.catalogueGlass[1], kModelGlass);
  EXPECT_EQ(session.lens.nd[1], 1.6);
  EXPECT_EQ(session.lens.abbe[1], abbe);
  EXPECT_NEAR(session.lens.dispersion[1], 0.6 / abbe, 1e-12);
  EXPECT_EQ(RowText(MenuRow(4)).size(), 66u);  // the index alone, no name after it
}

// A typed Abbe value makes a model glass of the gap's index and that V; a typed AIR the model
// glass of air.
TEST_F(EditorTest, AnAbbeValueOrAirTypedForACatalogueGlassMakesAModelGlass) {
  session.lens.lastSurface = 1;
  SetGlass(session.lens, 1, FindGlass("SF2").glass);
  const double nd = session.lens.nd[1];
  console.Type("a").Line("30");
  EXPECT_THROW(EditSurface(session, 1), ScriptExhausted);
  EXPECT_EQ(session.lens.catalogueGlass[1], kModelGlass);
  EXPECT_EQ(session.lens.nd[1], nd);
  EXPECT_EQ(session.lens.abbe[1], 30);
  EXPECT_EQ(session.lens.nMiddle[1], nd);
  EXPECT_NEAR(session.lens.dispersion[1], (nd - 1) / 30, 1e-15);
  EXPECT_EQ(RowText(MenuRow(4)).size(), 66u);

  SetGlass(session.lens, 1, FindGlass("SF2").glass);
  console.Type("i").Line("AIR");
  EXPECT_THROW(EditSurface(session, 1), ScriptExhausted);
  EXPECT_EQ(session.lens.catalogueGlass[1], kModelGlass);
  EXPECT_EQ(session.lens.nd[1], 1.0);
  EXPECT_EQ(session.lens.abbe[1], 0.0);
  EXPECT_EQ(session.lens.dispersion[1], 0.0);
  EXPECT_EQ(RowText(22), "AIR: nd 1.000000, V 0.000000");
  EXPECT_EQ(RowText(MenuRow(4)).size(), 66u);
}

// A name that is not one glass is refused on row 22 and asked for again, the lens unchanged
// until an answer is taken.
TEST_F(EditorTest, AnAmbiguousOrUnknownGlassNameIsRefusedAndAskedAgain) {
  session.lens.lastSurface = 1;
  SetGlass(session.lens, 1, 1.5, 60);
  const LensSystem before = session.lens;
  console.Type("i").Line("F2");  // a SCHOTT and a CDGM glass
  EXPECT_THROW(EditSurface(session, 1), ScriptExhausted);
  EXPECT_EQ(RowText(22), "glass F2 is made by several makers: name one of CDGM:F2, SCHOTT:F2");
  EXPECT_EQ(RowText(23), "Enter Index at middle wavelength");
  EXPECT_EQ(RowText(25), std::string(kGlassNameHint));  // still waiting, hint shown
  EXPECT_TRUE(session.lens == before);

  // (Each run of the editor starts from its menu: "i" again.)
  console.Type("i").Line("N-BK8");
  EXPECT_THROW(EditSurface(session, 1), ScriptExhausted);
  // Too long for one row: Message wraps it onto row 21.
  const std::string refusal = RowText(21) + " " + RowText(22);
  EXPECT_EQ(refusal.rfind("glass N-BK8 is not in the catalogue (close names: ", 0), 0u) << refusal;
  EXPECT_NE(refusal.find("N-BK7"), std::string::npos) << refusal;
  EXPECT_TRUE(session.lens == before);

  // A refused name is named whole, spaces and all.
  console.Type("i").Line("S-BAL 99");
  EXPECT_THROW(EditSurface(session, 1), ScriptExhausted);
  const std::string spaced = RowText(21) + " " + RowText(22);
  EXPECT_EQ(spaced.rfind("glass S-BAL 99 is not in the catalogue (close names: ", 0), 0u) << spaced;
  EXPECT_TRUE(session.lens == before);

  console.Type("i").Line("N-BK8").Line("1.7");  // a number after a refusal is taken as ever
  EXPECT_THROW(EditSurface(session, 1), ScriptExhausted);
  EXPECT_EQ(RowText(1), "SURFACE 1 DATA");
  EXPECT_EQ(RowText(22), "");
  EXPECT_EQ(session.lens.nd[1], 1.7);
  EXPECT_EQ(session.lens.abbe[1], 60);
}

TEST_F(EditorTest, EscAtTheIndexPromptAfterAGlassNameChangesNothing) {
  session.lens.lastSurface = 1;
  SetGlass(session.lens, 1, 1.5, 60);
  const LensSystem before = session.lens;
  console.Type("i").Line("F2").Type("N-BK7").Key(kEscapeKey);
  EXPECT_THROW(EditSurface(session, 1), ScriptExhausted);
  EXPECT_EQ(RowText(1), "SURFACE 1 DATA");
  EXPECT_EQ(RowText(22), "");
  EXPECT_EQ(RowText(25), kShapeHint);  // the menu's own hint, the glass prompt's gone
  EXPECT_TRUE(session.lens == before);
}

// MIRROR at the index prompt makes the surface a mirror: the gap after it the medium before,
// its index negated; the redrawn menu says so on row 22.  The object surface cannot be one.
TEST_F(EditorTest, MirrorAtTheIndexPromptMakesTheSurfaceAMirror) {
  session.lens.lastSurface = 2;
  session.lens.curv[1] = -0.005;
  console.Type("i").Line(" mirror ");
  EXPECT_THROW(EditSurface(session, 1), ScriptExhausted);
  EXPECT_TRUE(IsMirror(session.lens, 1));
  EXPECT_EQ(session.lens.nMiddle[1], -1);
  EXPECT_EQ(RowText(22),
            "SURFACE 1 IS A MIRROR: THE SEPARATIONS THE LIGHT THEN CROSSES ARE NEGATIVE");
  EXPECT_EQ(console.TextAt(54, MenuRow(4), 13), "    -1.000000");
  console.Type("i").Line("MIRROR");
  EXPECT_THROW(EditSurface(session, 0), ScriptExhausted);
  EXPECT_EQ(RowText(22), "THE OBJECT SURFACE CANNOT BE A MIRROR");
  EXPECT_EQ(session.lens.nMiddle[0], 1);
}

// F4 opens the surface's shape: the conic and each term typed (a power of r refused unless
// even from 2 to 16), listed under the menu, the data unsaved; Sphere clears them; Quit is
// back at the surface data.  The object surface has no shape: F4 there does nothing.
TEST_F(EditorTest, F4EditsTheSurfacesShape) {
  session.lens.lastSurface = 2;
  SetGlass(session.lens, 1, 1.5, 60);
  session.lens.curv[1] = 0.02;
  console.Extended(kF1Code + 3).Type("c").Line("-1").Type("t").Line("3").Line("4").Line("2.5E-6");
  EXPECT_THROW(EditSurface(session, 1), ScriptExhausted);
  EXPECT_EQ(RowText(1), "SURFACE 1 SHAPE");
  EXPECT_EQ(session.lens.conic[1], -1);
  EXPECT_EQ(session.lens.aspheric[1], (AsphericTerms{0, 2.5e-6}));
  EXPECT_TRUE(IsAspheric(session.lens, 1));
  EXPECT_TRUE(session.unsavedChanges);
  EXPECT_EQ(console.TextAt(54, MenuRow(1), 14), " " + Scientific(-1, 13));
  EXPECT_NE(RowText(MenuRow(4) + 3).find("a4 (r^4)    " + Scientific(2.5e-6, 17)),
            std::string::npos)
      << RowText(MenuRow(4) + 3);

  console.Extended(kF1Code + 3).Type("t").Line("3");
  EXPECT_THROW(EditSurface(session, 1), ScriptExhausted);
  EXPECT_EQ(RowText(22), "THE POWER MUST BE EVEN, FROM 2 TO 16");

  console.Extended(kF1Code + 3).Type("s").Type("q");
  EXPECT_THROW(EditSurface(session, 1), ScriptExhausted);
  EXPECT_EQ(RowText(1), "SURFACE 1 DATA");
  EXPECT_FALSE(IsAspheric(session.lens, 1));
  EXPECT_EQ(session.lens.conic[1], 0);

  console.Extended(kF1Code + 3);
  EXPECT_THROW(EditSurface(session, 0), ScriptExhausted);
  EXPECT_EQ(RowText(1), "SURFACE 0 DATA");
  EXPECT_EQ(RowText(25), "");
}

// The same prompt in Create: each surface's glass can be named as the system is typed
// (SCHOTT's N-BAK1 nd 1.57250, V 57.55; SF2 nd 1.64769, V 33.85).
TEST_F(EditorTest, CreateTakesGlassNamesForEachSurface) {
  console.Line("2").Type("q").Type("i").Line("N-BAK1").Type("q").Type("i").Line("SF2").Type("q");
  CreateSystem(session);
  EXPECT_EQ(console.KeysLeft(), 0u);
  ASSERT_TRUE(GapGlass(session.lens, 1).has_value());
  ASSERT_TRUE(GapGlass(session.lens, 2).has_value());
  EXPECT_EQ(GapGlass(session.lens, 1)->name, "N-BAK1");
  EXPECT_EQ(GapGlass(session.lens, 2)->name, "SF2");
  EXPECT_NEAR(session.lens.nd[1], 1.5725, 1e-5);
  EXPECT_NEAR(session.lens.abbe[1], 57.55, 0.01);
  EXPECT_NEAR(session.lens.nd[2], 1.64769, 1e-5);
  EXPECT_NEAR(session.lens.abbe[2], 33.85, 0.01);
  EXPECT_EQ(session.lens.nd[0], 1.0);
  EXPECT_EQ(session.lens.catalogueGlass[0], kModelGlass);
}

}  // namespace
}  // namespace lumivane
