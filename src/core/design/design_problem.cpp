#include "core/design/design_problem.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/exact/batch_trace.h"
#include "core/exact/exact_trace.h"
#include "core/lens/surface_shape.h"
#include "core/optimize/aberration_vector.h"
#include "core/optimize/glass_boundary.h"
#include "core/paraxial/imaged_system.h"
#include "core/paraxial/paraxial_core.h"
#include "core/wave/mtf.h"
#include "core/wave/spot_rays.h"
#include "core/wave/wavefront_map.h"

namespace lumivane {
namespace {

constexpr KindText kOperandTexts[kOperandKinds] = {
    {"rms-spot", "rms radius of the spot about its centroid (lens units)"},
    {"rms-wavefront", "rms wavefront error, piston and tilt removed (waves)"},
    {"mtf-tangential", "MTF at a frequency, bars across the meridional direction"},
    {"mtf-sagittal", "MTF at a frequency, bars across the sagittal direction"},
    {"focal-length", "effective focal length (paraxial, rear)"},
    {"back-focus", "last surface to the rear focal point (paraxial)"},
    {"total-length", "first surface to the image plane, focus shift included"},
    {"aberration", "an entry of the Seidel-style aberration vector of five rays"},
};

constexpr KindText kVariableTexts[kVariableKinds] = {
    {"curvature", "curvature of a surface (1/radius)"},
    {"separation", "distance from a surface to the next"},
    {"focus", "image plane's shift from the located paraxial image"},
    {"index", "nd of a model glass, kept inside the glass map"},
    {"abbe", "Abbe value V of a model glass, kept inside the glass map"},
    {"conic", "conic constant of a surface"},
    {"aspheric", "an even aspheric coefficient of a surface"},
};

constexpr std::string_view kAberrationNames[9] = {"",
                                                  "spherical",
                                                  "coma",
                                                  "sagittal-astigmatism",
                                                  "tangential-astigmatism",
                                                  "distortion",
                                                  "axial-colour",
                                                  "lateral-colour",
                                                  "marginal-colour"};

// The bands an operand counts and each one's weight: the system's weights for all three.
struct BandWeight {
  WavelengthBand band;
  double weight;
};
std::vector<BandWeight> CountedBands(const LensSystem& lens, BandChoice choice) {
  std::vector<BandWeight> bands;
  if (choice == BandChoice::kAll) {
    for (int b = 0; b < 3; ++b)
      if (lens.bandWeights[b] > 0) bands.push_back({kAllBands[b], lens.bandWeights[b]});
  } else {
    bands.push_back({kAllBands[static_cast<int>(choice) - 1], 1});
  }
  return bands;
}

// The operand's field weights normalised to a sum of 1.
std::vector<double> FieldShares(const Operand& operand) {
  double total = 0;
  for (const WeightedField& field : operand.fields) total += std::max(0.0, field.weight);
  std::vector<double> shares;
  for (const WeightedField& field : operand.fields)
    shares.push_back(total > 0 ? std::max(0.0, field.weight) / total : 0);
  return shares;
}

// What a failed ray adds to the residuals in place of its offset: far worse than any ray that
// arrives, so that a step losing rays is refused, and the same every time, so that the
// residuals keep their number.
constexpr double kFailedRayWaves = 10;

class MeritBuilder {
 public:
  MeritBuilder(const DesignProblem& problem, const ImagedSystem& imaged, int threads)
      : problem_(problem), imaged_(imaged), threads_(threads) {
    atInfinity_ = ObjectAtInfinityByMagnitude(imaged.lens);
    traceLens_ = LensForTrace(imaged, atInfinity_);
    pupilRadius_ = std::fabs(imaged.pupil.entrancePupilRadius);
  }

  void Add(const Operand& operand, MeritEvaluation& merit) {
    OperandValue value;
    const size_t first = merit.residuals.size();
    const double w = std::max(0.0, operand.weight);
    switch (operand.kind) {
      case OperandKind::kRmsSpot:
        value = Spot(operand, merit.residuals);
        break;
      case OperandKind::kRmsWavefront:
        value = Wavefront(operand, merit.residuals);
        break;
      case OperandKind::kMtfTangential:
      case OperandKind::kMtfSagittal:
        value = Mtf(operand, merit.residuals);
        break;
      case OperandKind::kFocalLength:
      case OperandKind::kBackFocus: {
        const CardinalPoints cardinal = ComputeCardinalPoints(imaged_.lens);
        value.valid = !cardinal.afocal;
        value.value = operand.kind == OperandKind::kFocalLength ? cardinal.rearFocalLength
                                                                : cardinal.backFocalDistance;
        merit.residuals.push_back(std::sqrt(w) * (value.value - operand.target));
        break;
      }
      case OperandKind::kTotalLength:
        value.valid = true;
        value.value = TotalLength(imaged_.lens);
        merit.residuals.push_back(std::sqrt(w) * (value.value - operand.target));
        break;
      case OperandKind::kAberration: {
        OptimizationSettings settings;
        if (operand.aberration >= 1 && operand.aberration <= kAberrationKinds)
          settings.aberrationWeight[operand.aberration] = 1;
        LensSystem lens = imaged_.lens;
        lens.focusShift = 0;
        Vector30 vector{};
        int16_t count = 0;
        value.valid = ComputeAberrationVector(lens, settings, vector, count) && count == 1;
        value.value = value.valid ? vector[1] : 0;
        merit.residuals.push_back(std::sqrt(w) * (value.value - operand.target));
        break;
      }
    }
    for (size_t k = first; k < merit.residuals.size(); ++k)
      value.contribution += merit.residuals[k] * merit.residuals[k];
    merit.operands.push_back(value);
  }

 private:
  // The rms spot radius over the operand's fields, each the rays of its bands about their one
  // centroid, as the spot diagram takes it; a residual for each coordinate of each ray.
  OperandValue Spot(const Operand& operand, std::vector<double>& residuals) {
    const std::vector<BandWeight> bands = CountedBands(imaged_.lens, operand.bands);
    const std::vector<double> shares = FieldShares(operand);
    const double w = std::max(0.0, operand.weight);
    const bool perRay = operand.target == 0;
    double squares = 0, counted = 0;
    bool anyValid = false;
    for (size_t f = 0; f < operand.fields.size(); ++f) {
      const RayBatch start =
          PupilGridRays(traceLens_, atInfinity_, imaged_.pupil.entrancePupilPos, pupilRadius_,
                        operand.fields[f].relative, std::max(1, operand.gridSize));
      std::vector<RayBatch> traced(bands.size(), start);
      SpotSums sums;
      for (size_t b = 0; b < bands.size(); ++b) {
        BatchTraceOptions options;
        options.threads = threads_;
        TraceExactBatch(traceLens_, IndexArray(traceLens_, bands[b].band), traced[b], options);
        SpotSums one;
        for (size_t k = 0; k < traced[b].size(); ++k)
          if (Arrived(traced[b], k))
            one.Add(traced[b].x[k], traced[b].y[k], traced[b].l[k] / traced[b].n[k],
                    traced[b].m[k] / traced[b].n[k]);
        sums.Merge(one, bands[b].weight);
      }
      const bool valid = sums.count > 0;
      const double cx = valid ? sums.p[0] / sums.count : 0, cy = valid ? sums.p[1] / sums.count : 0;
      const double rms2 = valid ? std::max(0.0, sums.A()) : 0;
      if (valid) {
        squares += shares[f] * rms2;
        counted += shares[f];
        anyValid = true;
      }
      if (!perRay) continue;
      double slotsWeight = 0;
      for (size_t b = 0; b < bands.size(); ++b) slotsWeight += bands[b].weight * traced[b].size();
      const double count = valid ? sums.count : slotsWeight;
      for (size_t b = 0; b < bands.size(); ++b) {
        const double scale = count > 0 ? std::sqrt(w * shares[f] * bands[b].weight / count) : 0;
        for (size_t k = 0; k < traced[b].size(); ++k) {
          if (Arrived(traced[b], k)) {
            residuals.push_back(scale * (traced[b].x[k] - cx));
            residuals.push_back(scale * (traced[b].y[k] - cy));
          } else {
            residuals.push_back(scale * pupilRadius_);
            residuals.push_back(scale * pupilRadius_);
          }
        }
      }
    }
    OperandValue value;
    value.valid = anyValid;
    value.value = counted > 0 ? std::sqrt(squares / counted) : 0;
    if (!perRay)
      residuals.push_back(std::sqrt(w) * (anyValid ? value.value - operand.target : pupilRadius_));
    return value;
  }

  // The rms wavefront error over the operand's fields, each the root of the weighted mean of
  // its bands' squares; a residual for each pupil point of each band.
  OperandValue Wavefront(const Operand& operand, std::vector<double>& residuals) {
    const std::vector<BandWeight> bands = CountedBands(imaged_.lens, operand.bands);
    const std::vector<double> shares = FieldShares(operand);
    const double w = std::max(0.0, operand.weight);
    const bool perRay = operand.target == 0;
    const int n = std::clamp(operand.gridSize, kMinGridSize, kMaxGridSize);
    std::vector<double> px, py;
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        const double x = GridPupilCoordinate(i, n), y = GridPupilCoordinate(j, n);
        if (x * x + y * y > 1) continue;
        px.push_back(x);
        py.push_back(y);
      }
    }
    double bandTotal = 0;
    for (const BandWeight& band : bands) bandTotal += band.weight;
    double squares = 0, counted = 0;
    bool anyValid = false;
    std::vector<double> fitted(px.size());
    for (size_t f = 0; f < operand.fields.size(); ++f) {
      double fieldSquares = 0;
      bool fieldValid = true;
      for (const BandWeight& band : bands) {
        WaveSettings settings;
        settings.fieldFraction = operand.fields[f].relative;
        settings.band = band.band;
        settings.unit = problem_.unit;
        settings.gridSize = n;
        settings.threads = threads_;
        const OpticalPathDifferences opd = ComputeOpticalPathDifferences(imaged_, settings, px, py);
        const bool ok = opd.reference.status == WaveStatus::kOk;
        // The least-squares plane a + b px + c py over the points that pass light.
        std::array<double, 9> m{};
        std::array<double, 3> rhs{};
        int arrived = 0;
        for (size_t k = 0; ok && k < px.size(); ++k) {
          if (opd.traceResult[k] != 0) continue;
          const double basis[3] = {1, px[k], py[k]};
          for (int r = 0; r < 3; ++r) {
            rhs[r] += basis[r] * opd.opdWaves[k];
            for (int c = 0; c < 3; ++c) m[r * 3 + c] += basis[r] * basis[c];
          }
          ++arrived;
        }
        std::array<double, 3> plane{};
        const bool solved = arrived >= 3 && SolvePlane(m, rhs, plane);
        double sum2 = 0;
        for (size_t k = 0; k < px.size(); ++k) {
          const bool in = solved && opd.traceResult[k] == 0;
          fitted[k] = in ? opd.opdWaves[k] - (plane[0] + plane[1] * px[k] + plane[2] * py[k])
                         : kFailedRayWaves;
          if (in) sum2 += fitted[k] * fitted[k];
        }
        fieldValid = fieldValid && solved;
        const double rms2 = solved ? sum2 / arrived : 0;
        fieldSquares += band.weight / bandTotal * rms2;
        if (!perRay) continue;
        const double count = solved ? arrived : static_cast<double>(px.size());
        const double scale = std::sqrt(w * shares[f] * band.weight / bandTotal / count);
        for (size_t k = 0; k < px.size(); ++k) residuals.push_back(scale * fitted[k]);
      }
      if (fieldValid) {
        squares += shares[f] * fieldSquares;
        counted += shares[f];
        anyValid = true;
      }
    }
    OperandValue value;
    value.valid = anyValid;
    value.value = counted > 0 ? std::sqrt(squares / counted) : 0;
    if (!perRay)
      residuals.push_back(std::sqrt(w) *
                          (anyValid ? value.value - operand.target : kFailedRayWaves));
    return value;
  }

  // The MTF at the operand's frequency, a residual per field.
  OperandValue Mtf(const Operand& operand, std::vector<double>& residuals) {
    const std::vector<double> shares = FieldShares(operand);
    const double w = std::max(0.0, operand.weight);
    OperandValue value;
    value.valid = true;
    for (size_t f = 0; f < operand.fields.size(); ++f) {
      WaveSettings settings;
      settings.fieldFraction = operand.fields[f].relative;
      settings.unit = problem_.unit;
      settings.gridSize = std::clamp(operand.gridSize, kMinGridSize, kMaxGridSize);
      settings.threads = threads_;
      ModulationTransfer mtf;
      if (operand.bands == BandChoice::kAll) {
        mtf = ComputePolychromaticMtf(imaged_, settings);
      } else {
        settings.band = kAllBands[static_cast<int>(operand.bands) - 1];
        mtf = ComputeMtf(imaged_, settings);
      }
      double at = 0;
      if (mtf.reference.status == WaveStatus::kOk && !mtf.frequency.empty()) {
        const MtfSample sample = SampleMtf(mtf, operand.frequency);
        at = operand.kind == OperandKind::kMtfTangential ? sample.tangential : sample.sagittal;
      } else {
        value.valid = false;
      }
      value.value += shares[f] * at;
      residuals.push_back(std::sqrt(w * shares[f]) * (at - operand.target));
    }
    return value;
  }

  static bool Arrived(const RayBatch& rays, size_t k) {
    return rays.traceResult[k] == 0 && rays.n[k] != 0;
  }

  static bool SolvePlane(std::array<double, 9> m, std::array<double, 3> rhs,
                         std::array<double, 3>& x) {
    // Gaussian elimination with partial pivoting on the 3 x 3 normal equations.
    for (int c = 0; c < 3; ++c) {
      int pivot = c;
      for (int r = c + 1; r < 3; ++r)
        if (std::fabs(m[r * 3 + c]) > std::fabs(m[pivot * 3 + c])) pivot = r;
      if (std::fabs(m[pivot * 3 + c]) < 1e-300) return false;
      for (int k = 0; k < 3; ++k) std::swap(m[c * 3 + k], m[pivot * 3 + k]);
      std::swap(rhs[c], rhs[pivot]);
      for (int r = c + 1; r < 3; ++r) {
        const double factor = m[r * 3 + c] / m[c * 3 + c];
        for (int k = c; k < 3; ++k) m[r * 3 + k] -= factor * m[c * 3 + k];
        rhs[r] -= factor * rhs[c];
      }
    }
    for (int r = 2; r >= 0; --r) {
      double s = rhs[r];
      for (int k = r + 1; k < 3; ++k) s -= m[r * 3 + k] * x[k];
      x[r] = s / m[r * 3 + r];
    }
    return true;
  }

  const DesignProblem& problem_;
  const ImagedSystem& imaged_;
  int threads_;
  bool atInfinity_ = false;
  LensSystem traceLens_;
  double pupilRadius_ = 0;
};

// A gap's thickness along the light: the separation, or minus it where the light runs
// backwards after a mirror.
double Direction(const LensSystem& lens, int i) { return lens.nMiddle[i] < 0 ? -1.0 : 1.0; }

double EdgeThickness(const LensSystem& lens, int i) {
  const double dir = Direction(lens, i);
  const double h = std::min(lens.clrad[i], lens.clrad[i + 1]);
  if (!(h > 0)) return dir * lens.separation[i];
  const SagValue front = SurfaceSag(lens, i, h * h), back = SurfaceSag(lens, i + 1, h * h);
  // A surface that does not reach the clear radius has no edge there: as thin as can be.
  if (!front.valid || !back.valid) return -std::fabs(lens.separation[i]) - h;
  return dir * (lens.separation[i] + back.z - front.z);
}

}  // namespace

KindText DescribeOperandKind(OperandKind kind) { return kOperandTexts[static_cast<int>(kind)]; }
KindText DescribeVariableKind(VariableKind kind) { return kVariableTexts[static_cast<int>(kind)]; }

std::string_view AberrationName(int kind) {
  return kind >= 1 && kind <= kAberrationKinds ? kAberrationNames[kind] : "";
}

std::string OperandLabel(const Operand& operand) {
  std::string label(DescribeOperandKind(operand.kind).name);
  if (operand.kind == OperandKind::kAberration)
    label += " " + std::string(AberrationName(operand.aberration));
  return label;
}

std::string VariableLabel(const Variable& variable) {
  std::string label(DescribeVariableKind(variable.kind).name);
  if (variable.kind != VariableKind::kFocus) label += " " + std::to_string(variable.surface);
  if (variable.kind == VariableKind::kAspheric)
    label += " r^" + std::to_string(2 * (variable.term + 1));
  return label;
}

bool GapIsGlass(const LensSystem& lens, int i) {
  return lens.catalogueGlass[i] != kModelGlass || std::fabs(std::fabs(lens.nd[i]) - 1.0) > 1e-9;
}

double TotalLength(const LensSystem& lens) {
  double length = lens.focusShift;
  for (int i = 1; i <= lens.lastSurface; ++i) length += Direction(lens, i) * lens.separation[i];
  return length;
}

double ConstraintMargins::Least() const {
  return std::min({glassCentre, glassEdge, airCentre, airEdge, totalLength});
}

ConstraintMargins MeasureConstraints(const Constraints& constraints, const LensSystem& lens) {
  ConstraintMargins margins;
  for (int i = 1; i < lens.lastSurface; ++i) {
    const bool glass = GapIsGlass(lens, i);
    const double centre = Direction(lens, i) * lens.separation[i];
    const double edge = EdgeThickness(lens, i);
    const double minCentre = glass ? constraints.minGlassCentre : constraints.minAirCentre;
    const double minEdge = glass ? constraints.minGlassEdge : constraints.minAirEdge;
    double& centreMargin = glass ? margins.glassCentre : margins.airCentre;
    double& edgeMargin = glass ? margins.glassEdge : margins.airEdge;
    if (minCentre > 0) centreMargin = std::min(centreMargin, centre - minCentre);
    if (minEdge > 0) edgeMargin = std::min(edgeMargin, edge - minEdge);
  }
  if (constraints.maxTotalLength > 0)
    margins.totalLength = constraints.maxTotalLength - TotalLength(lens);
  return margins;
}

MeritEvaluation EvaluateMerit(const DesignProblem& problem, const LensSystem& lens,
                              double penaltyWeight, int threads) {
  MeritEvaluation merit;
  const ImagedSystem imaged = ImageSystem(lens);
  if (imaged.image.check.status != ParaxialStatus::kOk ||
      imaged.stops.check.status != ParaxialStatus::kOk ||
      CheckAperture(imaged.lens, imaged.stops).status != ParaxialStatus::kOk)
    return merit;
  MeritBuilder builder(problem, imaged, threads);
  for (const Operand& operand : problem.operands) builder.Add(operand, merit);
  // The constraints: a residual for each limited edge and for the length, 0 while kept.
  const double scale = std::sqrt(std::max(0.0, penaltyWeight));
  const Constraints& limits = problem.constraints;
  const size_t first = merit.residuals.size();
  for (int i = 1; i < lens.lastSurface; ++i) {
    const double minEdge = GapIsGlass(imaged.lens, i) ? limits.minGlassEdge : limits.minAirEdge;
    if (minEdge > 0)
      merit.residuals.push_back(scale * std::max(0.0, minEdge - EdgeThickness(imaged.lens, i)));
  }
  if (limits.maxTotalLength > 0)
    merit.residuals.push_back(scale *
                              std::max(0.0, TotalLength(imaged.lens) - limits.maxTotalLength));
  for (size_t k = 0; k < merit.residuals.size(); ++k) {
    const double square = merit.residuals[k] * merit.residuals[k];
    merit.merit += square;
    if (k >= first) merit.penalty += square;
  }
  merit.ok = std::isfinite(merit.merit);
  return merit;
}

std::vector<double> ReadVariables(const DesignProblem& problem, const LensSystem& lens) {
  std::vector<double> values;
  for (const Variable& v : problem.variables) {
    switch (v.kind) {
      case VariableKind::kCurvature:
        values.push_back(lens.curv[v.surface]);
        break;
      case VariableKind::kSeparation:
        values.push_back(lens.separation[v.surface]);
        break;
      case VariableKind::kFocus:
        values.push_back(lens.focusShift);
        break;
      case VariableKind::kIndex:
        values.push_back(lens.nd[v.surface]);
        break;
      case VariableKind::kAbbe:
        values.push_back(lens.abbe[v.surface]);
        break;
      case VariableKind::kConic:
        values.push_back(lens.conic[v.surface]);
        break;
      case VariableKind::kAspheric:
        values.push_back(lens.aspheric[v.surface][v.term]);
        break;
    }
  }
  return values;
}

LensSystem ApplyVariables(const DesignProblem& problem, const LensSystem& base,
                          std::span<const double> values) {
  LensSystem lens = base;
  // The glasses asked for, gap by gap: moved together once every value is known.
  std::array<bool, kEntries> glassMoves{};
  std::array<double, kEntries> nd = base.nd, abbe = base.abbe;
  for (size_t k = 0; k < problem.variables.size() && k < values.size(); ++k) {
    const Variable& v = problem.variables[k];
    const double x = values[k];
    switch (v.kind) {
      case VariableKind::kCurvature:
        lens.curv[v.surface] = x;
        break;
      case VariableKind::kSeparation:
        lens.separation[v.surface] = x;
        break;
      case VariableKind::kFocus:
        lens.focusShift = x;
        break;
      case VariableKind::kIndex:
        nd[v.surface] = x;
        glassMoves[v.surface] = true;
        break;
      case VariableKind::kAbbe:
        abbe[v.surface] = x;
        glassMoves[v.surface] = true;
        break;
      case VariableKind::kConic:
        SetSurfaceShape(lens, v.surface, x, lens.aspheric[v.surface]);
        break;
      case VariableKind::kAspheric: {
        AsphericTerms terms = lens.aspheric[v.surface];
        terms[v.term] = x;
        SetSurfaceShape(lens, v.surface, lens.conic[v.surface], terms);
        break;
      }
    }
  }
  for (int i = 0; i < kEntries; ++i) {
    if (!glassMoves[i]) continue;
    double movedAbbe = base.abbe[i], movedNd = base.nd[i];
    MoveGlassWithinBoundary(abbe[i], nd[i], movedAbbe, movedNd);
    SetGlass(lens, i, movedNd, movedAbbe);
  }
  return lens;
}

void VariableBounds(const DesignProblem& problem, const LensSystem& lens,
                    std::vector<double>& lower, std::vector<double>& upper) {
  lower.clear();
  upper.clear();
  for (const Variable& v : problem.variables) {
    double lo = v.lower, hi = v.upper;
    if (v.kind == VariableKind::kSeparation) {
      const double least = GapIsGlass(lens, v.surface) ? problem.constraints.minGlassCentre
                                                       : problem.constraints.minAirCentre;
      if (least > 0 && Direction(lens, v.surface) > 0) lo = std::max(lo, least);
      if (least > 0 && Direction(lens, v.surface) < 0) hi = std::min(hi, -least);
    }
    lower.push_back(lo);
    upper.push_back(hi);
  }
}

std::vector<double> TypicalSizes(const DesignProblem& problem, const LensSystem& lens) {
  double size = 0;
  for (int i = 1; i <= lens.lastSurface; ++i) size = std::max(size, std::fabs(lens.clrad[i]));
  if (!(size > 0)) size = 1;
  std::vector<double> typical;
  for (const Variable& v : problem.variables) {
    switch (v.kind) {
      case VariableKind::kCurvature:
        typical.push_back(0.1 / size);
        break;
      case VariableKind::kSeparation:
      case VariableKind::kFocus:
        typical.push_back(0.1 * size);
        break;
      case VariableKind::kIndex:
        typical.push_back(0.1);
        break;
      case VariableKind::kAbbe:
        typical.push_back(10);
        break;
      case VariableKind::kConic:
        typical.push_back(1);
        break;
      case VariableKind::kAspheric:
        // A term of r^(2j) that adds a hundredth of the clear radius to the sag at its edge.
        typical.push_back(0.01 * std::pow(size, 1.0 - 2.0 * (v.term + 1)));
        break;
    }
  }
  return typical;
}

}  // namespace lumivane
