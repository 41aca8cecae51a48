#include "screens/analysis_screens.h"

#include <string_view>

#include "core/paraxial/imaged_system.h"
#include "screens/exact/exact_dialogue.h"
#include "screens/lens/lens_screens.h"
#include "screens/paraxial/paraxial_screen_parts.h"
#include "screens/seidel/seidel_screens.h"
#include "ui/picture_offer.h"
#include "ui/prompts.h"
#include "ui/table.h"

namespace lumivane {
namespace {

struct OwnScreen {
  std::string_view analysis;
  void (*screen)(Session&);
};

// The analyses that have a dialogue or a way of showing of their own.
constexpr OwnScreen kOwnScreens[] = {
    {"system", DisplaySystemData},
    {"ynu", ShowParaxialTable},
    {"image", ShowImageSizeAndLocation},
    {"arbitrary", TraceArbitraryRay},
    {"cardinal", ShowCardinalPoints},
    {"stops", ShowStopsPupilsWindows},
    {"vignetting", ShowVignetting},
    {"seidel", ShowSeidelCoefficients},
    {"absolute", AbsoluteRayScreen},
    {"relative", RelativeRayScreen},
    {"lsa", LsaScreen},
    {"fans", RayInterceptScreen},
    {"astigmatism", AstigmatismScreen},
    {"distortion", DistortionScreen},
    {"spots", SpotDiagramScreen},
};

}  // namespace

void RunAnalysisScreen(Session& session, const Analysis& analysis) {
  for (const OwnScreen& own : kOwnScreens)
    if (own.analysis == analysis.name) return own.screen(session);
  ShowAnalysis(session, analysis);
}

void ShowAnalysis(Session& session, const Analysis& analysis) {
  Ui& ui = session.ui;
  ShowTitle(ui, analysis.title);
  if (!analysis.parts) return;
  const ImagedSystem imaged = ImageSystem(session.lens);
  const ParaxialCheck aperture = CheckAperture(imaged.lens, imaged.stops);
  if (analysis.needsAperture && aperture.status != ParaxialStatus::kOk) {
    Message(ui, ParaxialProblemText(aperture));
    WaitForKey(ui);
    return;
  }
  AnalysisSettings settings;
  settings.fields = {0};
  settings.pictures = true;
  const std::vector<AnalysisPart> parts = analysis.parts(imaged, settings);
  const std::string question = analysis.question.empty()
                                   ? "Send " + std::string(analysis.name) + " data to printer?"
                                   : std::string(analysis.question);
  for (const AnalysisPart& part : parts) {
    Table table = part.table;
    table.settings = part.settings;
    ShowTable(ui, table);
    for (const std::string& remark : part.remarks) Message(ui, remark);
    if (part.pictures.empty()) {
      if (AskToPrint(ui, question)) PrintTable(ui, table);
    } else {
      const PictureOffer picture = OfferPicture(part.pictures.front().picture,
                                                part.pictures.front().name, session.startDirectory);
      if (AskToPrint(ui, question, &picture)) PrintTable(ui, table);
    }
  }
}

}  // namespace lumivane
