// The three tables that compute when chosen: longitudinal spherical aberration, astigmatism
// and distortion.  Each shows eleven rows at column 20 and offers a printed copy.

#include "core/analysis/exact_tables.h"
#include "core/analysis/settings_words.h"
#include "core/exact/exact_analyses.h"
#include "core/plot/lens_pictures.h"
#include "screens/exact/exact_dialogue.h"
#include "screens/exact/exact_screens.h"
#include "ui/picture_offer.h"
#include "ui/prompts.h"
#include "ui/table.h"

namespace lumivane {

void LsaScreen(Session& session) {
  ShowTitle(session.ui, "LONGITUDINAL SPHERICAL ABERRATION");
  const LensSystem& lens = session.exact.imaged.lens;
  const LsaTable lsa = ComputeLsa(session.exact.imaged);
  Table table = LsaDataTable(lsa, lens.wavelengths);
  table.settings = LsaSettings(lens);
  const PictureOffer picture =
      OfferPicture(LsaPicture(lsa, ContextOf(lens)), "lsa", session.startDirectory);
  ShowAndOfferToPrint(session.ui, table, "Send LSA data to printer?", &picture);
}

void AstigmatismScreen(Session& session) {
  Ui& ui = session.ui;
  ui.console.ClearScreen();
  ui.console.MoveCursor(1, kMessageRow);
  ui.console.WriteLine("WORKING ... ");
  const LensSystem& lens = session.exact.imaged.lens;
  const AstigmatismTable astigmatism = ComputeAstigmatism(session.exact.imaged);
  Table table = AstigmatismDataTable(astigmatism);
  table.settings = FieldTableSettings(lens);
  const PictureOffer picture = OfferPicture(FieldCurvesPicture(astigmatism, ContextOf(lens)),
                                            "field-curves", session.startDirectory);
  ShowAndOfferToPrint(ui, table, "Send Astigmatism data to printer?", &picture);
}

void DistortionScreen(Session& session) {
  ShowTitle(session.ui, "DISTORTION");
  const LensSystem& lens = session.exact.imaged.lens;
  const ZoneTable distortion = ComputeDistortion(session.exact.imaged);
  Table table = DistortionDataTable(distortion);
  table.settings = FieldTableSettings(lens);
  const PictureOffer picture = OfferPicture(DistortionPicture(distortion, ContextOf(lens)),
                                            "distortion", session.startDirectory);
  ShowAndOfferToPrint(session.ui, table, "Send Distortion data to printer?", &picture);
}

}  // namespace lumivane
