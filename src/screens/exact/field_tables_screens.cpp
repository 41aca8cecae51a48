// The three tables that compute when chosen: longitudinal spherical aberration, astigmatism
// and distortion.  Each shows eleven rows at column 20 and offers a printed copy.

#include <functional>
#include <string>

#include "core/exact/exact_analyses.h"
#include "core/plot/lens_pictures.h"
#include "screens/exact/exact_dialogue.h"
#include "screens/exact/exact_screens.h"
#include "core/text/number_format.h"
#include "ui/picture_offer.h"
#include "ui/prompts.h"
#include "ui/table.h"

namespace lumivane {
namespace {

constexpr int kTableColumn = 20;
constexpr int kHeaderRow = 4;
constexpr int kFirstRow = 5;  // row k + 5 holds row k of the table

// "    " + the relative value k/10 + "  ", the start of every table row.
std::string RowLabel(int k) { return "    " + Fixed(k / 10.0, 4, 1) + "  "; }

// An eleven-row table: the header and the rows on one page at column 20; the printout has the
// same rows under `printHeader`, then two empty lines.
TextTable ZoneRowsTable(std::string title, std::vector<std::string> columns, std::string_view header,
                    std::string_view printHeader,
                    const std::function<std::vector<std::string>(int)>& cellsOfRow) {
  TextTable table;
  table.title = std::move(title);
  table.columns = std::move(columns);
  for (int k = 0; k <= 10; ++k) {
    TableRow row{{RowLabel(k)}};
    for (std::string& cell : cellsOfRow(k)) row.cells.push_back(std::move(cell));
    table.rows.push_back(std::move(row));
  }
  table.Place(kTableColumn, kHeaderRow, std::string(header));
  for (int k = 0; k <= 10; ++k) table.Place(kTableColumn, kFirstRow + k, table.rows[k].Text());
  table.PrintWithMargin(std::string(printHeader));
  for (const TableRow& row : table.rows) table.PrintWithMargin(row.Text());
  table.PrintRaw();
  table.PrintRaw();
  return table;
}

std::string DistanceCell(const ZoneValue& cell) { return DistanceField(MarkedValue(cell)); }

// The astigmatism and distortion tables run over the field from the axis to its edge.
constexpr char kWholeFieldSetting[] = "relative field 0.0 to 1.0";

}  // namespace

TextTable LsaDataTable(const LsaTable& lsa) {
  constexpr std::string_view header = "Rel Aperture    d-LSA        C-LSA        F-LSA";
  return ZoneRowsTable("LONGITUDINAL SPHERICAL ABERRATION",
                       {"Rel Aperture", "d-LSA", "C-LSA", "F-LSA"}, header, header, [&](int k) {
                         return std::vector<std::string>{DistanceCell(lsa.lsa[kLineD][k]),
                                                         DistanceCell(lsa.lsa[kLineC][k]),
                                                         DistanceCell(lsa.lsa[kLineF][k])};
                       });
}

TextTable AstigmatismDataTable(const AstigmatismTable& astigmatism) {
  return ZoneRowsTable(
      "ASTIGMATISM", {"Rel Field", "tangential", "sagittal"},
      "Rel Field     tangential     sagittal", "Rel Field     tangential    sagittal", [&](int k) {
        return std::vector<std::string>{DistanceCell(astigmatism.tangentialFocus[k]),
                                        DistanceCell(astigmatism.sagittalFocus[k])};
      });
}

TextTable DistortionDataTable(const ZoneTable& distortionPercent) {
  constexpr std::string_view header = "Rel Field  distortion %";
  return ZoneRowsTable("DISTORTION", {"Rel Field", "distortion %"}, header, header, [&](int k) {
    return std::vector<std::string>{Fixed(MarkedValue(distortionPercent[k]), 13, 6)};
  });
}

void LsaScreen(Session& session) {
  ShowTitle(session.ui, "LONGITUDINAL SPHERICAL ABERRATION");
  const LsaTable lsa = ComputeLsa(session.exact.imaged);
  TextTable table = LsaDataTable(lsa);
  table.settings = std::string(kThreeWavelengthsSetting) + ", axial object point";
  const PictureOffer picture = OfferPicture(LsaPicture(lsa, {}), "lsa", session.startDirectory);
  ShowAndOfferToPrint(session.ui, table, "Send LSA data to printer?", &picture);
}

void AstigmatismScreen(Session& session) {
  Ui& ui = session.ui;
  ui.console.ClearScreen();
  ui.console.MoveCursor(1, kMessageRow);
  ui.console.WriteLine("WORKING ... ");
  const AstigmatismTable astigmatism = ComputeAstigmatism(session.exact.imaged);
  TextTable table = AstigmatismDataTable(astigmatism);
  table.settings = WavelengthSetting(WavelengthBand::kMiddle) + ", " + kWholeFieldSetting;
  const PictureOffer picture =
      OfferPicture(FieldCurvesPicture(astigmatism, {}), "field-curves", session.startDirectory);
  ShowAndOfferToPrint(ui, table, "Send Astigmatism data to printer?", &picture);
}

void DistortionScreen(Session& session) {
  ShowTitle(session.ui, "DISTORTION");
  const ZoneTable distortion = ComputeDistortion(session.exact.imaged);
  TextTable table = DistortionDataTable(distortion);
  table.settings = WavelengthSetting(WavelengthBand::kMiddle) + ", " + kWholeFieldSetting;
  const PictureOffer picture =
      OfferPicture(DistortionPicture(distortion, {}), "distortion", session.startDirectory);
  ShowAndOfferToPrint(session.ui, table, "Send Distortion data to printer?", &picture);
}

}  // namespace lumivane
