// Writes the sample system files of this folder.  Build it against the core libraries of a
// normal build and run it from the repository root (see README.md here):
//
//   g++ -std=c++20 -Isrc examples/make_examples.cpp build/liblumivane_core.a
//       build/liblumivane_platform.a -o build/make_examples
//   build/make_examples examples
//
// The published lenses give radii, thicknesses, glasses, the stop, the entrance pupil and the
// field.  Clear radii are not published: the stop's comes from the entrance pupil radius, and
// every other surface gets a little more than the full-field beam (marginal plus chief ray
// height), so that the named stop limits the aperture and the image size limits the field.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "core/files/system_file.h"
#include "core/lens/lens_system.h"
#include "core/paraxial/paraxial_core.h"
#include "core/prescription/glass_catalog.h"
#include "core/prescription/text_prescription.h"

namespace lumivane {
namespace {

constexpr double kPi = 3.14159265359;
// The object surface of an object at infinity.
constexpr double kObjectAtInfinity = 1.0E10;
// Openings other than the stop: the full-field beam plus this share, rounded up to 0.1.
constexpr double kOpeningMargin = 0.05;

struct Surface {
  double radius;     // 0 for a plane
  double thickness;  // to the next surface
  double nd;         // medium after the surface, as the catalogue gives its glass
  double abbe;
  const char* glass = nullptr;  // its catalogue name, for the text prescription
};

struct Sample {
  const char* file;
  std::vector<Surface> surfaces;
  int stop;
  double halfFieldDegrees;
  // Entrance pupil radius; a negative value -k asks for an image-side f-number of k.
  double entrancePupilRadius;
};

double Curvature(double radius) { return radius == 0 ? 0 : 1 / radius; }

// The system with every opening but the stop too wide to limit anything.
LensSystem Build(const Sample& sample) {
  LensSystem lens;
  lens.lastSurface = static_cast<int16_t>(sample.surfaces.size());
  lens.separation[0] = kObjectAtInfinity;
  lens.clrad[0] = std::tan(sample.halfFieldDegrees * kPi / 180);
  for (size_t k = 0; k < sample.surfaces.size(); ++k) {
    const Surface& s = sample.surfaces[k];
    const int i = static_cast<int>(k) + 1;
    lens.curv[i] = Curvature(s.radius);
    lens.separation[i] = s.thickness;
    lens.nd[i] = s.nd;
    lens.abbe[i] = s.abbe;
    lens.clrad[i] = i == sample.stop ? 1 : 1.0E3;
  }
  return lens;
}

double RoundUp(double value) { return std::ceil(value * 10 - 1e-9) / 10; }

bool FitOpenings(const Sample& sample, LensSystem& lens) {
  const int n = lens.lastSurface;
  const double publishedBack = lens.separation[n];
  double pupil = sample.entrancePupilRadius;
  if (pupil < 0) pupil = ComputeCardinalPoints(lens).rearFocalLength / (-2 * pupil);
  // Paraxial rays scale: with a stop of radius 1 the pupil is this large.
  const StopsAndPupils unit = ComputeStopsAndPupils(lens);
  lens.clrad[sample.stop] = pupil / unit.entrancePupilRadius;
  const StopsAndPupils beam = ComputeStopsAndPupils(lens);
  for (int i = 1; i <= n; ++i) {
    if (i == sample.stop) continue;
    const double height = std::fabs(beam.marginalY[i]) + std::fabs(beam.chiefY[i]);
    lens.clrad[i] = RoundUp(height * (1 + kOpeningMargin));
  }
  const StopsAndPupils check = ComputeStopsAndPupils(lens);
  lens.separation[n] = publishedBack;
  lens.clrad[n + 1] = 0;
  if (check.apertureStop != sample.stop || check.fieldStop != 0) {
    std::fprintf(stderr, "%s: stop %d, field stop %d\n", sample.file, check.apertureStop,
                 check.fieldStop);
    return false;
  }
  return true;
}

// A thin lens of power 0.01 in air: between two equal media curv holds the power.
LensSystem ThinLens() {
  LensSystem lens;
  lens.lastSurface = 1;
  lens.separation[0] = kObjectAtInfinity;
  lens.clrad[0] = std::tan(5 * kPi / 180);
  lens.curv[1] = 0.01;
  lens.clrad[1] = 10;
  lens.separation[1] = 100;
  return lens;
}

// Two thin lenses of power 0.02 with a plane opening halfway between them, object height 10 at
// 100 before the first.
LensSystem Relay() {
  LensSystem lens;
  lens.lastSurface = 3;
  lens.separation[0] = 100;
  lens.clrad[0] = 10;
  lens.curv[1] = 0.02;
  lens.clrad[1] = 100;
  lens.separation[1] = 20;
  lens.clrad[2] = 5;
  lens.separation[2] = 20;
  lens.curv[3] = 0.02;
  lens.clrad[3] = 100;
  LocateImage(lens);
  lens.clrad[4] = 0;
  return lens;
}

bool Save(const std::string& folder, const char* file, LensSystem lens) {
  for (int i = 0; i <= lens.lastSurface + 1; ++i) ComputeDispersion(lens, i);
  std::string error;
  if (!SaveSystemFile(folder + "/" + file, lens, error)) {
    std::fprintf(stderr, "%s: %s\n", file, error.c_str());
    return false;
  }
  std::printf("wrote %s/%s\n", folder.c_str(), file);
  return true;
}

// The published glasses by name: the catalogue's, with their makers' dispersion.  The system
// file holds their catalogue nd and V; the openings stay those fitted with them.
void NameGlasses(const Sample& sample, LensSystem& lens) {
  for (size_t k = 0; k < sample.surfaces.size(); ++k) {
    if (const char* name = sample.surfaces[k].glass)
      SetGlass(lens, static_cast<int>(k) + 1, FindGlass(name).glass);
  }
}

// The text prescription of `lens`, as the program writes it, after a line that names the source.
bool SaveText(const std::string& folder, const char* file, const char* source, LensSystem lens) {
  for (int i = 0; i <= lens.lastSurface + 1; ++i) ComputeDispersion(lens, i);
  std::string error;
  const std::optional<std::string> text = WriteTextPrescription(lens, error);
  if (!text) {
    std::fprintf(stderr, "%s: %s\n", file, error.c_str());
    return false;
  }
  std::ofstream out(folder + "/" + file, std::ios::binary | std::ios::trunc);
  out << "# " << source << "\n" << *text;
  if (!out.flush()) {
    std::fprintf(stderr, "%s: cannot be written\n", file);
    return false;
  }
  std::printf("wrote %s/%s\n", folder.c_str(), file);
  return true;
}

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) {
  using namespace lumivane;
  const std::string folder = argc > 1 ? argv[1] : "examples";
  const Sample published[] = {
      {"biconvex-singlet.lens",
       {{63.73364157, 10, 1.69100, 54.69}, {653.29392320, 92.73834630, 1, 0}},
       2,
       5,
       12.5},
      {"cemented-achromat.lens",
       {{12.38401, 0.4340, 1.57250, 57.55},
        {-7.94140, 0.3210, 1.64769, 33.85},
        {-48.44396, 19.6059, 1, 0}},
       1,
       5,
       -6},
      {"cooke-triplet.lens",
       {{23.713, 4.831, 1.69100, 54.71, "N-LAK9"},
        {7331.288, 5.860, 1, 0},
        {-24.456, 0.975, 1.67271, 32.25, "N-SF5"},
        {21.896, 4.822, 1, 0},
        {86.759, 3.127, 1.69100, 54.71, "N-LAK9"},
        {-20.4942, 41.2365, 1, 0}},
       3,
       20,
       6.25},
  };
  bool ok = Save(folder, "thin-lens.lens", ThinLens());
  for (const Sample& sample : published) {
    LensSystem lens = Build(sample);
    ok = FitOpenings(sample, lens) && Save(folder, sample.file, lens) && ok;
    if (sample.file == std::string("cooke-triplet.lens")) {
      // The text keeps the values as published, not as a system file's reals round them: the
      // field is 20 degrees exactly.
      lens.clrad[0] = std::tan(sample.halfFieldDegrees * std::numbers::pi / 180);
      NameGlasses(sample, lens);
      ok = SaveText(folder, "cooke-triplet.txt",
                    "Cooke triplet, f/4, 20 degree half-field (Geiser and Sasian, as documented "
                    "by ray-optics)",
                    lens) &&
           ok;
    }
  }
  ok = Save(folder, "two-lens-relay.lens", Relay()) && ok;
  return ok ? 0 : 1;
}
