#include <string>

#include "core/paraxial/imaged_system.h"
#include "core/paraxial/paraxial_core.h"
#include "core/plot/lens_pictures.h"
#include "screens/lens/lens_screens.h"
#include "ui/format.h"
#include "ui/picture_offer.h"
#include "ui/prompts.h"
#include "ui/table.h"

namespace lumivane {
namespace {

constexpr std::string_view kHeader =
    "surf   curv        separation     clrad        nd           V";
constexpr std::string_view kFifteenSpaces = "               ";

// Line A: the surface, its curvature and clear radius.
TableRow SurfaceLine(const LensSystem& lens, int i) {
  return {{Integer(i, 2), LensValue(lens.curv[i]), std::string(kFifteenSpaces),
           LensValue(lens.clrad[i])}};
}

// Line B: the gap after the surface and its medium.  The test is on the signed value.
TableRow GapLine(const LensSystem& lens, int i) {
  const bool infinite = lens.separation[i] >= kInfinity;
  return {{std::string(kFifteenSpaces),
           infinite ? std::string(kInfinityField) : LensValue(lens.separation[i]),
           std::string(kFifteenSpaces), LensValue(lens.nd[i]), LensValue(lens.abbe[i])}};
}

constexpr int kHeaderRow = 3;
constexpr int kFirstLineRow = 5;
constexpr int kSurfacesPerPage = 8;

}  // namespace

Table SystemDataTable(const LensSystem& lens) {
  Table table;
  table.title = "SYSTEM DATA";
  table.columns = {"surf", "curv", "separation", "clrad", "nd", "V"};
  const int n = lens.lastSurface;
  for (int i = 0; i <= n; ++i) {
    table.rows.push_back(SurfaceLine(lens, i));
    table.rows.push_back(GapLine(lens, i));
  }
  table.rows.push_back(SurfaceLine(lens, n + 1));

  // Two lines a surface, eight surfaces a page; the image surface follows the last surface on
  // its page.
  const size_t surfaceLines = 2 * (n + 1);
  int row = kFirstLineRow;
  for (size_t k = 0; k < table.rows.size(); ++k) {
    if (k % (2 * kSurfacesPerPage) == 0 && k < surfaceLines) {
      table.NewPage();
      table.Place(1, kHeaderRow, std::string(kHeader));
      row = kFirstLineRow;
    }
    table.Place(1, row++, table.rows[k].Text());
  }

  table.PrintWithMargin(std::string(kHeader));
  table.PrintRaw();
  for (const TableRow& line : table.rows) table.PrintWithMargin(line.Text());
  table.PrintRaw();
  table.PrintRaw();
  return table;
}

void DisplaySystemData(Session& session) {
  Ui& ui = session.ui;
  // The last separation and the image surface's clear radius list the paraxial image.
  const ImagedSystem imaged = ImageSystem(session.lens);
  WriteImage(session.lens, imaged.image);
  const Table table = SystemDataTable(session.lens);
  ShowTable(ui, table);
  if (imaged.image.check.status != ParaxialStatus::kOk)
    Message(ui, "NO PARAXIAL IMAGE: " + ParaxialProblemText(imaged.image.check));
  const PictureOffer layout =
      OfferPicture(LayoutPicture(imaged, {}), "layout", session.startDirectory);
  if (AskToPrint(ui, "Send system data to printer?", &layout)) PrintTable(ui, table);
}

}  // namespace lumivane
