// Why a wave-optics analysis could not be made, and the pictures of the analyses (their
// tables are built in core/analysis/wave_tables).

#include <cstdlib>
#include <string>
#include <vector>

#include "core/paraxial/paraxial_core.h"
#include "core/plot/picture.h"
#include "core/plot/through_focus_pictures.h"
#include "core/plot/wave_pictures.h"
#include "screens/wave/wave_screens.h"

namespace lumivane {

std::vector<Picture> WavePicturesOf(const WaveResult& result, const PictureContext& context) {
  switch (result.analysis) {
    case WaveAnalysis::kNone:
      break;
    case WaveAnalysis::kOpdFan:
      return {OpdFanPicture(result.fan, 't', result.settings, context),
              OpdFanPicture(result.fan, 's', result.settings, context)};
    case WaveAnalysis::kWavefront:
      return {WavefrontPicture(result.map, result.settings, context)};
    case WaveAnalysis::kPsf:
      return {PsfPicture(result.psf, result.settings, context)};
    case WaveAnalysis::kMtf:
      return {MtfPicture(result.mtf, result.settings, result.polychromatic, context)};
    case WaveAnalysis::kZernikeFringe:
      return {ZernikePicture(result.fringe, result.settings, context)};
    case WaveAnalysis::kZernikeNoll:
      return {ZernikePicture(result.noll, result.settings, context)};
    case WaveAnalysis::kEncircled:
      return {EncircledEnergyPicture(result.encircled, context)};
    case WaveAnalysis::kThroughFocus:
      return ThroughFocusPictures(result.throughFocus, context);
    case WaveAnalysis::kFieldSpot:
    case WaveAnalysis::kFieldWavefront:
    case WaveAnalysis::kFieldMtf:
      return {
          FieldFiguresPicture(result.field,
                              static_cast<FieldFigure>(static_cast<int>(result.analysis) -
                                                       static_cast<int>(WaveAnalysis::kFieldSpot)),
                              context)};
  }
  return {};
}

}  // namespace lumivane
