#include "core/wave/focus.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/wave/spot_rays.h"
#include "core/wave/wavefront_map.h"

namespace lumivane {
namespace {

// The imaged system with its image surface at the located image.
ImagedSystem AtLocatedImage(const ImagedSystem& imaged) {
  ImagedSystem located = imaged;
  located.lens.focusShift = 0;
  return located;
}

// How much a band counts in a blur over `bands`: its weight in the system when there are
// several, fully when it is alone.
double BandWeight(const LensSystem& lens, std::span<const WavelengthBand> bands,
                  WavelengthBand band) {
  return bands.size() > 1 ? lens.bandWeights[static_cast<int>(band)] : 1.0;
}

bool HasRays(const ImagedSystem& imaged) {
  return imaged.stops.check.status == ParaxialStatus::kOk &&
         std::fabs(imaged.lens.separation[imaged.lens.lastSurface]) < kInfinity;
}

// The blur of the wavefronts at `bands` with the image surface `shift` beyond the located
// image: the root of the weighted mean of the squared rms errors (tilt removed); NaN when a
// wavefront could not be made.
double WavefrontBlur(const ImagedSystem& located, WaveSettings settings,
                     std::span<const WavelengthBand> bands, double shift) {
  ImagedSystem trial = located;
  trial.lens.focusShift = shift;
  double sum = 0, total = 0;
  for (const WavelengthBand band : bands) {
    const double weight = BandWeight(located.lens, bands, band);
    if (!(weight > 0)) continue;
    settings.band = band;
    const WavefrontMap map = ComputeWavefrontMap(trial, settings);
    if (map.reference.status != WaveStatus::kOk || map.rays.traced == map.rays.failed) return NAN;
    const double rms = map.rmsTiltRemovedWaves;
    sum += weight * rms * rms;
    total += weight;
  }
  return total > 0 ? std::sqrt(sum / total) : NAN;
}

// Brent's minimisation of f on [a, b] (R. P. Brent, Algorithms for Minimization without
// Derivatives, 1973, ch. 5): golden sections, and parabolic steps where they behave.
template <typename F>
double MinimiseOn(F&& f, double a, double b, double tolerance, int& evaluations) {
  constexpr double kGolden = 0.3819660112501051;  // (3 - sqrt 5) / 2
  double x = a + kGolden * (b - a), w = x, v = x;
  double fx = f(x), fw = fx, fv = fx;
  ++evaluations;
  double d = 0, e = 0;
  for (int iteration = 0; iteration < 100; ++iteration) {
    const double middle = (a + b) / 2;
    const double tol1 = tolerance + 1e-10 * std::fabs(x), tol2 = 2 * tol1;
    if (std::fabs(x - middle) <= tol2 - (b - a) / 2) break;
    bool golden = true;
    if (std::fabs(e) > tol1) {
      double r = (x - w) * (fx - fv), q = (x - v) * (fx - fw);
      double p = (x - v) * q - (x - w) * r;
      q = 2 * (q - r);
      if (q > 0) p = -p;
      q = std::fabs(q);
      const double previous = e;
      e = d;
      if (std::fabs(p) < std::fabs(q * previous / 2) && p > q * (a - x) && p < q * (b - x)) {
        d = p / q;
        const double u = x + d;
        if (u - a < tol2 || b - u < tol2) d = x < middle ? tol1 : -tol1;
        golden = false;
      }
    }
    if (golden) {
      e = (x >= middle ? a : b) - x;
      d = kGolden * e;
    }
    const double u = std::fabs(d) >= tol1 ? x + d : x + (d > 0 ? tol1 : -tol1);
    const double fu = f(u);
    ++evaluations;
    if (fu <= fx) {
      (u >= x ? a : b) = x;
      v = w, fv = fw, w = x, fw = fx, x = u, fx = fu;
    } else {
      (u < x ? a : b) = u;
      if (fu <= fw || w == x) {
        v = w, fv = fw, w = u, fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u, fv = fu;
      }
    }
  }
  return x;
}

// The least rms wavefront error `blur` (a function of the shift, its value its second) near
// `centre`, the spot's best focus: Brent's search over 8 depths of focus either side, moved on
// and run again (a few times at most) while its least value lies at an edge, to `tolerance`.
// The plane found, its blur and the evaluations, in `best`; not found when the interval is no
// interval.
template <typename F>
void SearchNearSpotFocus(F&& blur, double centre, double depth, double tolerance, BestFocus& best) {
  double half = 8 * depth + std::fabs(centre);
  if (!(half > 0) || !std::isfinite(half)) return;
  // A plane where the wavefront cannot be made is no candidate.
  auto candidate = [&](double shift) {
    const double value = blur(shift);
    return std::isfinite(value) ? value : 1e300;
  };
  double shift = centre;
  for (int attempt = 0; attempt < 4; ++attempt) {
    shift = MinimiseOn(candidate, centre - half, centre + half, tolerance, best.evaluations);
    if (std::fabs(shift - centre) < 0.99 * half) break;
    centre = shift;
  }
  best.value = blur(shift);
  ++best.evaluations;
  best.found = std::isfinite(best.value);
  best.shift = shift;
}

// The weighted sums over the fields of each field's A, B and C (SpotSums) and of the weights;
// false when no ray arrived at some field.
bool FieldSpotSums(const ImagedSystem& located, std::span<const double> fields,
                   std::span<const double> weights, std::span<const WavelengthBand> bands,
                   int gridSize, double& a, double& b, double& c, double& total) {
  a = b = c = total = 0;
  for (size_t f = 0; f < fields.size(); ++f) {
    SpotSums sums;
    for (const WavelengthBand band : bands) {
      const double weight = BandWeight(located.lens, bands, band);
      if (!(weight > 0)) continue;
      SpotSums one;
      AddSpotRays(located, fields[f], band, gridSize, one);
      sums.Merge(one, weight);
    }
    if (!(sums.count > 0)) return false;
    a += weights[f] * sums.A();
    b += weights[f] * sums.B();
    c += weights[f] * sums.C();
    total += weights[f];
  }
  return total > 0;
}

}  // namespace

BestFocus BestSpotFocus(const ImagedSystem& imaged, double relativeField,
                        std::span<const WavelengthBand> bands, int gridSize) {
  BestFocus best;
  if (!HasRays(imaged) || gridSize < 1) return best;
  const ImagedSystem located = AtLocatedImage(imaged);
  SpotSums sums;
  for (const WavelengthBand band : bands) {
    const double weight = BandWeight(located.lens, bands, band);
    if (!(weight > 0)) continue;
    SpotSums one;
    AddSpotRays(located, relativeField, band, gridSize, one);
    sums.Merge(one, weight);
  }
  if (!(sums.count > 0)) return best;
  const double a = sums.A(), b = sums.B(), c = sums.C();
  best.found = true;
  // With all rays parallel (c = 0) every plane is as good as the located one.
  best.shift = c > 0 ? -b / c : 0;
  best.value = std::sqrt(std::max(0.0, a + 2 * b * best.shift + c * best.shift * best.shift));
  return best;
}

BestFocus BestWavefrontFocus(const ImagedSystem& imaged, const WaveSettings& settings,
                             std::span<const WavelengthBand> bands) {
  BestFocus best;
  if (!HasRays(imaged) || bands.empty()) return best;
  const ImagedSystem located = AtLocatedImage(imaged);
  // The scale of the search: the depth of focus, 2 lambda N^2, at the middle wavelength.
  WaveSettings middle = settings;
  middle.band = WavelengthBand::kMiddle;
  const WavefrontMap atImage = ComputeWavefrontMap(located, middle);
  if (atImage.reference.status != WaveStatus::kOk) return best;
  const double fNumber = atImage.reference.workingFNumber;
  const double depth = 2 * atImage.reference.wavelength * fNumber * fNumber;
  const BestFocus spot = BestSpotFocus(located, settings.fieldFraction, bands);
  SearchNearSpotFocus([&](double shift) { return WavefrontBlur(located, settings, bands, shift); },
                      spot.found ? spot.shift : 0, depth, depth * 1e-4, best);
  return best;
}

}  // namespace lumivane

namespace lumivane {

BestFocus BestSpotFocusOverFields(const ImagedSystem& imaged, std::span<const double> fields,
                                  std::span<const double> weights,
                                  std::span<const WavelengthBand> bands, int gridSize) {
  BestFocus best;
  if (!HasRays(imaged) || gridSize < 1 || fields.empty()) return best;
  const ImagedSystem located = AtLocatedImage(imaged);
  double a, b, c, total;
  if (!FieldSpotSums(located, fields, weights, bands, gridSize, a, b, c, total)) return best;
  best.found = true;
  best.shift = c > 0 ? -b / c : 0;
  best.value =
      std::sqrt(std::max(0.0, (a + 2 * b * best.shift + c * best.shift * best.shift) / total));
  return best;
}

double SpotBlurOverFields(const ImagedSystem& imaged, std::span<const double> fields,
                          std::span<const double> weights, std::span<const WavelengthBand> bands,
                          int gridSize, double shift) {
  if (!HasRays(imaged) || gridSize < 1 || fields.empty()) return NAN;
  const ImagedSystem located = AtLocatedImage(imaged);
  double a, b, c, total;
  if (!FieldSpotSums(located, fields, weights, bands, gridSize, a, b, c, total)) return NAN;
  return std::sqrt(std::max(0.0, (a + 2 * b * shift + c * shift * shift) / total));
}

double WavefrontBlurOverFields(const ImagedSystem& imaged, const WaveSettings& settings,
                               std::span<const double> fields, std::span<const double> weights,
                               std::span<const WavelengthBand> bands, double shift) {
  if (!HasRays(imaged) || fields.empty() || bands.empty()) return NAN;
  const ImagedSystem located = AtLocatedImage(imaged);
  double sum = 0, total = 0;
  for (size_t f = 0; f < fields.size(); ++f) {
    WaveSettings one = settings;
    one.fieldFraction = fields[f];
    const double blur = WavefrontBlur(located, one, bands, shift);
    if (!std::isfinite(blur)) return NAN;
    sum += weights[f] * blur * blur;
    total += weights[f];
  }
  return total > 0 ? std::sqrt(sum / total) : NAN;
}

BestFocus BestWavefrontFocusOverFields(const ImagedSystem& imaged, const WaveSettings& settings,
                                       std::span<const double> fields,
                                       std::span<const double> weights,
                                       std::span<const WavelengthBand> bands) {
  BestFocus best;
  if (!HasRays(imaged) || bands.empty() || fields.empty()) return best;
  const ImagedSystem located = AtLocatedImage(imaged);
  WaveSettings middle = settings;
  middle.band = WavelengthBand::kMiddle;
  middle.fieldFraction = 0;
  const WavefrontMap atImage = ComputeWavefrontMap(located, middle);
  if (atImage.reference.status != WaveStatus::kOk) return best;
  const double fNumber = atImage.reference.workingFNumber;
  const double depth = 2 * atImage.reference.wavelength * fNumber * fNumber;
  const BestFocus spot =
      BestSpotFocusOverFields(located, fields, weights, bands, std::min(settings.gridSize, 32));
  // To a thousandth of the depth of focus: the blur is flat at its least value, so the error
  // of the value found is of the order of that squared.
  SearchNearSpotFocus(
      [&](double shift) {
        return WavefrontBlurOverFields(located, settings, fields, weights, bands, shift);
      },
      spot.found ? spot.shift : 0, depth, depth * 1e-3, best);
  return best;
}

}  // namespace lumivane
