#include "core/wave/psf.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <mutex>
#include <numbers>

#include "core/parallel/worker_pool.h"
#include "core/wave/fourier.h"
#include "core/wave/working_f_number.h"

namespace lumivane {
namespace {

// The pupil function at a point of amplitude a and optical path difference w waves.  The
// difference is the ray's path short of the chief ray's to the reference sphere (see
// optical_path.h), so a wavefront that leads at +x (w > 0 there) turns its rays, and the
// image, towards -x: with exp(-2 pi i w) the transform puts the image where the rays put
// the spot, a positive tilt's peak at -x.
std::complex<double> PupilPhasor(double a, double w) {
  return std::polar(a, -2 * std::numbers::pi * w);
}

using Complex = std::complex<double>;

// Whether n has no prime factor above 7.
bool SevenSmooth(int n) {
  for (const int p : {2, 3, 5, 7})
    while (n % p == 0) n /= p;
  return n == 1;
}

// The pupil function A exp(2 pi i W) of a map, gridSize x gridSize row by row, its real and
// imaginary parts apart (so that the sums over a row run as plain arrays), and along each row
// the span [first, last) outside which the pupil passes no light.
struct PupilFunction {
  int gridSize = 0;
  std::vector<double> re, im;
  std::vector<int> first, last;
};

// Rows of the pupil grid (or of the image) to one part of a run over the worker pool.  The parts
// do not depend on the number of threads, and their sums are added in the parts' order, so
// neither do the numbers.
constexpr int kRowsPerPart = 16;

int PartsOf(int rows) { return (rows + kRowsPerPart - 1) / kRowsPerPart; }

// The pupil function of `map`; and when `grid` is given, the same put in its middle (the rest of
// it left as it is, zeros), in the same pass over the pool.
PupilFunction MakePupilFunction(const WavefrontMap& map, FourierGrid* grid = nullptr) {
  PupilFunction pupil;
  const int n = map.gridSize;
  pupil.gridSize = n;
  pupil.re.assign(map.amplitude.size(), 0.0);
  pupil.im.assign(map.amplitude.size(), 0.0);
  pupil.first.assign(n, 0);
  pupil.last.assign(n, 0);
  const int offset = grid ? (grid->size() - n) / 2 : 0;
  SharedWorkerPool().Run(PartsOf(n), 0, [&](int part) {
    const int end = std::min(n, (part + 1) * kRowsPerPart);
    for (int j = part * kRowsPerPart; j < end; ++j) {
      int first = n, last = 0;
      for (int i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(j) * n + i;
        if (map.amplitude[k] == 0) continue;
        const Complex p = PupilPhasor(map.amplitude[k], map.opdWaves[k]);
        pupil.re[k] = p.real();
        pupil.im[k] = p.imag();
        if (grid) grid->at(offset + j, offset + i) = p;
        first = std::min(first, i);
        last = i + 1;
      }
      pupil.first[j] = std::min(first, last);
      pupil.last[j] = last;
    }
  });
  return pupil;
}

// One pupil's part of an image: coefficient * |F(x, y)|^2 with F the pupil function's
// Fourier integral summed directly over its grid, at the image point (x, y) from the middle
// chief ray's image point, this pupil's chief ray lying at (offsetX, offsetY) from it.  The
// transform of `size` points samples F at the steps spacingX, spacingY.
struct PupilTerm {
  PupilFunction pupil;
  int size = 0;
  double spacingX = 0, spacingY = 0;
  double offsetX = 0, offsetY = 0;
  double coefficient = 0;
};

// The image's value at (x, y), its gradient and its Hessian (xx, xy, yy).
struct Local {
  double value = 0;
  double gx = 0, gy = 0;
  double hxx = 0, hxy = 0, hyy = 0;
};

// The sums over one row j of the pupil grid of P exp(-i alpha u i') (r0), times i' (r1) and
// i'^2 (r2), i' the index from the grid's middle.
struct RowSums {
  Complex r0, r1, r2;
};

// F(u, v) = sum of P(i, j) exp(-2 pi i (u i' + v j') / size), i' and j' the grid indices from
// the grid's middle and (u, v) the position in samples: its value and derivatives.  The phase
// factor is the product of one of the column, exp(-2 pi i u i' / size), the same on every row
// and taken once per evaluation, and one of the row: so the sums over each row come first, the
// rows in parts over the worker pool, then the sums over the rows, in their order on this
// thread (so the numbers are the same however many threads there are).
Local Evaluate(const PupilTerm& term, double x, double y) {
  const PupilFunction& pupil = term.pupil;
  const int n = pupil.gridSize;
  const double u = (x - term.offsetX) / term.spacingX, v = (y - term.offsetY) / term.spacingY;
  const double alpha = 2 * std::numbers::pi / term.size;
  const double centre = (n - 1) / 2.0;
  std::vector<double> across(2 * static_cast<size_t>(n));
  double* acrossRe = across.data();
  double* acrossIm = acrossRe + n;
  for (int i = 0; i < n; ++i) {
    const Complex a = std::polar(1.0, -alpha * u * (i - centre));
    acrossRe[i] = a.real();
    acrossIm[i] = a.imag();
  }
  std::vector<RowSums> rows(n);
  SharedWorkerPool().Run(PartsOf(n), 0, [&](int part) {
    const int end = std::min(n, (part + 1) * kRowsPerPart);
    for (int j = part * kRowsPerPart; j < end; ++j) {
      const size_t row = static_cast<size_t>(j) * n;
      const double* pr = pupil.re.data() + row;
      const double* pi = pupil.im.data() + row;
      double r0r = 0, r0i = 0, r1r = 0, r1i = 0, r2r = 0, r2i = 0;
      for (int i = pupil.first[j]; i < pupil.last[j]; ++i) {
        const double di = i - centre;
        const double re = pr[i] * acrossRe[i] - pi[i] * acrossIm[i];
        const double im = pr[i] * acrossIm[i] + pi[i] * acrossRe[i];
        r0r += re;
        r0i += im;
        r1r += re * di;
        r1i += im * di;
        r2r += re * (di * di);
        r2i += im * (di * di);
      }
      rows[j] = {{r0r, r0i}, {r1r, r1i}, {r2r, r2i}};
    }
  });
  Complex f = 0, fu = 0, fv = 0, fuu = 0, fuv = 0, fvv = 0;
  for (int j = 0; j < n; ++j) {
    const RowSums& r = rows[j];
    const double dj = j - centre;
    const Complex down = std::polar(1.0, -alpha * v * dj);
    f += down * r.r0;
    fu += down * r.r1;
    fuu += down * r.r2;
    fv += down * (dj * r.r0);
    fvv += down * (dj * dj * r.r0);
    fuv += down * (dj * r.r1);
  }
  const Complex minusI(0, -alpha);
  fu *= minusI;
  fv *= minusI;
  fuu *= -alpha * alpha;
  fvv *= -alpha * alpha;
  fuv *= -alpha * alpha;
  const double c = term.coefficient, sx = term.spacingX, sy = term.spacingY;
  Local local;
  local.value = c * std::norm(f);
  local.gx = c * 2 * std::real(std::conj(f) * fu) / sx;
  local.gy = c * 2 * std::real(std::conj(f) * fv) / sy;
  local.hxx = c * 2 * (std::norm(fu) + std::real(std::conj(f) * fuu)) / (sx * sx);
  local.hyy = c * 2 * (std::norm(fv) + std::real(std::conj(f) * fvv)) / (sy * sy);
  local.hxy = c * 2 * std::real(std::conj(fu) * fv + std::conj(f) * fuv) / (sx * sy);
  return local;
}

Local Evaluate(const std::vector<PupilTerm>& terms, double x, double y) {
  Local sum;
  for (const PupilTerm& term : terms) {
    const Local one = Evaluate(term, x, y);
    sum.value += one.value;
    sum.gx += one.gx;
    sum.gy += one.gy;
    sum.hxx += one.hxx;
    sum.hxy += one.hxy;
    sum.hyy += one.hyy;
  }
  return sum;
}

// The image's highest point near (x, y), a sample of the image: Newton's steps on the summed
// integral, each at most half a sample along each direction (stepX, stepY) and kept when the
// value grows, within two samples of the start; a gradient step where the surface is not
// concave.  The value and the place.
struct Peak {
  double value = 0, x = 0, y = 0;
};
Peak RefinePeak(const std::vector<PupilTerm>& terms, double x, double y, double stepX,
                double stepY) {
  Local here = Evaluate(terms, x, y);
  Peak peak{here.value, x, y};
  for (int iteration = 0; iteration < 30; ++iteration) {
    double dx = 0, dy = 0;
    const double det = here.hxx * here.hyy - here.hxy * here.hxy;
    if (here.hxx < 0 && det > 0) {
      dx = -(here.hyy * here.gx - here.hxy * here.gy) / det;
      dy = -(here.hxx * here.gy - here.hxy * here.gx) / det;
    } else {
      // Uphill by a quarter of a sample.
      const double gx = here.gx * stepX, gy = here.gy * stepY;
      const double g = std::hypot(gx, gy);
      if (!(g > 0)) break;
      dx = 0.25 * stepX * gx / g;
      dy = 0.25 * stepY * gy / g;
    }
    dx = std::clamp(dx, -0.5 * stepX, 0.5 * stepX);
    dy = std::clamp(dy, -0.5 * stepY, 0.5 * stepY);
    bool moved = false;
    for (int halving = 0; halving < 20; ++halving) {
      const double nx = peak.x + dx, ny = peak.y + dy;
      if (std::fabs(nx - x) <= 2 * stepX && std::fabs(ny - y) <= 2 * stepY) {
        const Local there = Evaluate(terms, nx, ny);
        if (there.value >= peak.value) {
          here = there;
          peak = {there.value, nx, ny};
          moved = true;
          break;
        }
      }
      dx /= 2;
      dy /= 2;
    }
    if (!moved || (std::fabs(dx) < 1e-10 * stepX && std::fabs(dy) < 1e-10 * stepY)) break;
  }
  return peak;
}

// The highest sample of the image (the first of equal ones, row by row) and its place from the
// chief ray's image point.
Peak HighestSample(const PointSpreadFunction& psf) {
  const int m = psf.size;
  Peak best{-1, 0, 0};
  for (int j = 0; j < m; ++j) {
    for (int i = 0; i < m; ++i) {
      const double value = psf.intensity[static_cast<size_t>(j) * m + i];
      if (value > best.value)
        best = {value, (i - m / 2) * psf.sampleSpacingX, (j - m / 2) * psf.sampleSpacingY};
    }
  }
  return best;
}

// The Strehl ratio of `psf` from its highest sample `sample`, by `terms`.
void FindStrehlRatio(PointSpreadFunction& psf, const std::vector<PupilTerm>& terms,
                     const Peak& sample) {
  psf.highestSample = std::max(0.0, sample.value);
  if (sample.value <= 0) return;
  const Peak peak = RefinePeak(terms, sample.x, sample.y, psf.sampleSpacingX, psf.sampleSpacingY);
  psf.strehlRatio = std::max(peak.value, sample.value);
  // A peak on a line of symmetry comes back within rounding of it: on it.
  psf.peakX = std::fabs(peak.x) < 1e-9 * psf.sampleSpacingX ? 0 : peak.x;
  psf.peakY = std::fabs(peak.y) < 1e-9 * psf.sampleSpacingY ? 0 : peak.y;
}

PupilTerm MakeTerm(PupilFunction pupil, int size, double spacingX, double spacingY, double offsetX,
                   double offsetY, double coefficient) {
  PupilTerm term;
  term.pupil = std::move(pupil);
  term.size = size;
  term.spacingX = spacingX;
  term.spacingY = spacingY;
  term.offsetX = offsetX;
  term.offsetY = offsetY;
  term.coefficient = coefficient;
  return term;
}

// A transform grid kept from one PSF to the next of the same size, clear: a new one costs the
// allocation and the clearing of up to 11 MB (a pupil grid of 256), on the calling thread,
// which is more than the transform itself on all of them.  One grid is kept, of at most
// kShelvedPoints points (16 MB); a PSF that finds none of its size (or another thread's PSF
// holding it) makes its own.
constexpr size_t kShelvedPoints = size_t{1024} * 1024;
class GridShelf {
 public:
  std::unique_ptr<FourierGrid> Take(int size) {
    {
      std::lock_guard lock(mutex_);
      if (grid_ && grid_->size() == size) return std::move(grid_);
    }
    return std::make_unique<FourierGrid>(size);
  }
  // `grid` must be clear.
  void Give(std::unique_ptr<FourierGrid> grid) {
    if (static_cast<size_t>(grid->size()) * grid->size() > kShelvedPoints) return;
    std::lock_guard lock(mutex_);
    grid_ = std::move(grid);
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<FourierGrid> grid_;
};

GridShelf& Shelf() {
  static GridShelf shelf;
  return shelf;
}

double Marechal(double rms) {
  const double phase = 2 * std::numbers::pi * rms;
  return std::exp(-phase * phase);
}

double AmplitudeSum(const WavefrontMap& map) {
  double sum = 0;
  for (const double a : map.amplitude) sum += a;
  return sum;
}

PointSpreadFunction PsfOnGrid(const WavefrontMap& map, int m) {
  PointSpreadFunction psf;
  psf.reference = map.reference;
  psf.rays = map.rays;
  if (map.reference.status != WaveStatus::kOk || map.gridSize == 0) return psf;
  const int n = map.gridSize;
  psf.size = m;
  const double lambda = map.reference.wavelength;
  psf.sampleSpacingX = lambda * SagittalFNumber(map.reference) * n / m;
  psf.sampleSpacingY = lambda * TangentialFNumber(map.reference) * n / m;
  const double amplitudeSum = AmplitudeSum(map);
  for (const double a : map.amplitude) psf.pupilEnergy += a * a;
  psf.marechalStrehl = amplitudeSum > 0 ? Marechal(map.rmsTiltRemovedWaves) : 0;
  // The aberration-free peak is (sum of A)^2.
  const double scale = amplitudeSum > 0 ? 1 / (amplitudeSum * amplitudeSum) : 0;
  PupilFunction pupil;
  Peak sample{-1, 0, 0};
  {
    std::unique_ptr<FourierGrid> held = Shelf().Take(m);  // clear
    FourierGrid& grid = *held;
    pupil = MakePupilFunction(map, &grid);
    grid.Forward();
    // The transform has frequency 0 at index 0: its halves swap into the image (m is even), row
    // j of the image from row (j + m/2) % m of the transform, and so the columns.  Each part of
    // the image's rows keeps its energy and its highest sample, then added and compared in the
    // rows' order.  Each row read is cleared, so that the grid goes back to the shelf clear.
    psf.intensity.resize(static_cast<size_t>(m) * m);
    const int h = m / 2;
    const int parts = PartsOf(m);
    std::vector<double> totals(parts, 0.0);
    std::vector<Peak> bests(parts, Peak{-1, 0, 0});
    SharedWorkerPool().Run(parts, 0, [&](int part) {
      double total = 0;
      double best = -1;
      int bestI = 0, bestJ = 0;
      const int end = std::min(m, (part + 1) * kRowsPerPart);
      for (int j = part * kRowsPerPart; j < end; ++j) {
        std::complex<double>* from = &grid.at((j + h) % m, 0);
        double* to = psf.intensity.data() + static_cast<size_t>(j) * m;
        double rowTotal = 0;
        for (int i = 0; i < h; ++i) {
          const double lower = std::norm(from[i + h]), upper = std::norm(from[i]);
          rowTotal += lower + upper;
          to[i] = lower * scale;
          to[i + h] = upper * scale;
        }
        std::fill(from, from + m, Complex());
        total += rowTotal;
        for (int i = 0; i < m; ++i) {
          if (to[i] > best) {
            best = to[i];
            bestI = i;
            bestJ = j;
          }
        }
      }
      totals[part] = total;
      bests[part] = {best, (bestI - h) * psf.sampleSpacingX, (bestJ - h) * psf.sampleSpacingY};
    });
    double total = 0;
    for (int part = 0; part < parts; ++part) {
      total += totals[part];
      if (bests[part].value > sample.value) sample = bests[part];
    }
    psf.psfEnergy = total / (static_cast<double>(m) * m);
    Shelf().Give(std::move(held));
  }
  if (amplitudeSum > 0) {
    std::vector<PupilTerm> terms;
    terms.push_back(
        MakeTerm(std::move(pupil), m, psf.sampleSpacingX, psf.sampleSpacingY, 0, 0, scale));
    FindStrehlRatio(psf, terms, sample);
  }
  return psf;
}

// The value of `psf` at (x, y) from its chief ray's image point, straight between its four
// nearest samples; 0 outside the sampled image.
double ReadOff(const PointSpreadFunction& psf, double x, double y) {
  const int m = psf.size;
  const double u = x / psf.sampleSpacingX + m / 2, v = y / psf.sampleSpacingY + m / 2;
  if (!(u >= 0 && v >= 0 && u <= m - 1 && v <= m - 1)) return 0;
  const int i = std::min(static_cast<int>(u), m - 2), j = std::min(static_cast<int>(v), m - 2);
  const double a = u - i, b = v - j;
  auto at = [&](int jj, int ii) { return psf.intensity[static_cast<size_t>(jj) * m + ii]; };
  return (1 - b) * ((1 - a) * at(j, i) + a * at(j, i + 1)) +
         b * ((1 - a) * at(j + 1, i) + a * at(j + 1, i + 1));
}

}  // namespace

int PsfTransformSize(int gridSize) {
  int size = static_cast<int>(std::ceil(kPsfSamplesPerAiryRadius / 1.22 * gridSize - 1e-9));
  while (size % 2 != 0 || !SevenSmooth(size)) ++size;
  return size;
}

void LoadPupilFunction(const WavefrontMap& map, FourierGrid& grid) {
  grid.Clear();
  const int n = map.gridSize;
  const int offset = (grid.size() - n) / 2;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const size_t k = static_cast<size_t>(j) * n + i;
      if (map.amplitude[k] == 0) continue;
      grid.at(offset + j, offset + i) = PupilPhasor(map.amplitude[k], map.opdWaves[k]);
    }
  }
}

PointSpreadFunction ComputePsf(const WavefrontMap& map) {
  return PsfOnGrid(map, PsfTransformSize(std::max(map.gridSize, 1)));
}

PointSpreadFunction ComputePsf(const WavefrontMap& map, int padding) {
  return PsfOnGrid(map, map.gridSize * std::clamp(padding, 1, 8));
}

PointSpreadFunction ComputePolychromaticPsf(const ImagedSystem& imaged,
                                            const WaveSettings& settings,
                                            const BandWeights& weights) {
  // The middle wavelength first: its sampling is the sum's.  One band at a time, so that a
  // large grid holds one transform at once.
  std::array<WavefrontMap, 3> maps;
  auto mapOf = [&](int b) {
    WaveSettings one = settings;
    one.band = kAllBands[b];
    maps[b] = ComputeWavefrontMap(imaged, one);
    return maps[b].reference.status == WaveStatus::kOk;
  };
  PointSpreadFunction poly;
  poly.polychromatic = true;
  poly.weights = weights;
  if (!mapOf(1)) {
    poly.reference = maps[1].reference;
    return poly;
  }
  poly = ComputePsf(maps[1]);
  poly.polychromatic = true;
  poly.weights = weights;
  poly.rays = {};
  poly.pupilEnergy = poly.psfEnergy = 0;
  const int m = poly.size;
  std::vector<double> sum(static_cast<size_t>(m) * m, 0.0);
  std::vector<PupilTerm> terms;
  std::array<double, 3> share{};  // weight / energy, of the sum's scale
  std::array<double, 3> marechal{};
  double shares = 0;
  for (const int b : {1, 0, 2}) {
    if (!(weights[b] > 0)) continue;
    PointSpreadFunction band;
    if (b == 1) {
      band = ComputePsf(maps[1]);
    } else {
      if (!mapOf(b)) {
        poly = {};
        poly.reference = maps[b].reference;
        return poly;
      }
      band = ComputePsf(maps[b]);
    }
    poly.rays += band.rays;
    poly.pupilEnergy += band.pupilEnergy;
    poly.psfEnergy += band.psfEnergy;
    // The band's image holds energy (the integral of its intensity) E; scaled by 1 / E each
    // holds the same, and the same pupil without aberration peaks at 1 / E.
    double energy = 0;
    for (const double value : band.intensity) energy += value;
    energy *= band.sampleSpacingX * band.sampleSpacingY;
    if (!(energy > 0)) continue;
    share[b] = weights[b] / energy;
    shares += share[b];
    marechal[b] = band.marechalStrehl;
    const double offsetX = band.reference.chiefX - poly.reference.chiefX;
    const double offsetY = band.reference.chiefY - poly.reference.chiefY;
    for (int j = 0; j < m; ++j) {
      for (int i = 0; i < m; ++i) {
        const double x = (i - m / 2) * poly.sampleSpacingX - offsetX;
        const double y = (j - m / 2) * poly.sampleSpacingY - offsetY;
        sum[static_cast<size_t>(j) * m + i] +=
            share[b] *
            (b == 1 ? band.intensity[static_cast<size_t>(j) * m + i] : ReadOff(band, x, y));
      }
    }
    const double amplitudeSum = AmplitudeSum(maps[b]);
    terms.push_back(MakeTerm(MakePupilFunction(maps[b]), band.size, band.sampleSpacingX,
                             band.sampleSpacingY, offsetX, offsetY,
                             share[b] / (amplitudeSum * amplitudeSum)));
  }
  poly.strehlRatio = poly.peakX = poly.peakY = poly.marechalStrehl = poly.highestSample = 0;
  if (!(shares > 0)) {
    poly.intensity.assign(sum.size(), 0.0);
    return poly;
  }
  for (double& value : sum) value /= shares;
  poly.intensity = std::move(sum);
  for (PupilTerm& term : terms) term.coefficient /= shares;
  for (int b = 0; b < 3; ++b) poly.marechalStrehl += share[b] / shares * marechal[b];
  FindStrehlRatio(poly, terms, HighestSample(poly));
  return poly;
}

PointSpreadFunction ComputePolychromaticPsf(const ImagedSystem& imaged,
                                            const WaveSettings& settings) {
  return ComputePolychromaticPsf(imaged, settings, imaged.lens.bandWeights);
}

}  // namespace lumivane
