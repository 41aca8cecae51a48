// The screen that the analyses without a dialogue of their own share: an analysis added to the
// list is shown, with its printout offered, by this screen alone.

#include "screens/analysis_screens.h"

#include <gtest/gtest.h>

#include "core/analysis/analysis_parts.h"
#include "paraxial/lens_samples.h"
#include "paraxial/table_pages.h"
#include "screen_fixture.h"

namespace lumivane {
namespace {

class AnalysisScreenTest : public ScreenTest {};

// An analysis as a new one would be: parts, a title, a question, and no screen of its own.
constexpr Analysis kNewAnalysis = {"new-cardinal",
                                   "CARDINAL POINT LOCATIONS",
                                   "a new analysis",
                                   AnalysisMenu::kNone,
                                   "",
                                   0,
                                   "Send new data to printer?",
                                   CardinalParts};

TEST_F(AnalysisScreenTest, ShowsTheTableOfItsPartsAndPrintsItOnYes) {
  session.lens = testing_lenses::TwoLensExample();
  console.Type("y");
  RunAnalysisScreen(session, kNewAnalysis);
  const ImagedSystem imaged = ImageSystem(session.lens);
  Table expected = CardinalParts(imaged, {})[0].table;
  testing_tables::ExpectScreenShowsPage(console, expected, 0);
  EXPECT_EQ(RowText(23).substr(0, 25), "Send new data to printer?");
  expected.settings = CardinalParts(imaged, {})[0].settings;
  testing_tables::ExpectPrinted(printer.lines, expected);
  EXPECT_EQ(console.KeysLeft(), 0u);
}

TEST_F(AnalysisScreenTest, RefusesASystemWithoutAnApertureBeforeComputing) {
  session.lens = testing_lenses::TwoLensExample();
  session.lens.clrad[1] = 0;  // the stop closed
  const ImagedSystem imaged = ImageSystem(session.lens);
  ASSERT_NE(CheckAperture(imaged.lens, imaged.stops).status, ParaxialStatus::kOk);
  console.Type("k");
  RunAnalysisScreen(session, kNewAnalysis);
  EXPECT_EQ(RowText(22), ParaxialProblemText(CheckAperture(imaged.lens, imaged.stops)));
  EXPECT_TRUE(printer.lines.empty());
  EXPECT_EQ(console.KeysLeft(), 0u);
}

}  // namespace
}  // namespace lumivane
