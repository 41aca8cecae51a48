#pragma once
// The program's own text prescription: a lens system as a few lines that can be typed by hand
// from a published table and written back without loss.  docs/prescription-format.md shows it
// with an example.
//
//   # a comment: from '#' to the end of the line; blank lines are ignored
//   units mm                     optional, once: mm, cm or in (informational only)
//   wavelengths 450 550 650      optional, once, before the surfaces: the system's short,
//                                  middle and long wavelength in nm (300 to 2500, each at most
//                                  the next); F, d and C when left out
//   object inf field 20          the object: at infinity with a half-field angle in degrees,
//   object 100 height 10           or at a distance with its height; an optional last word
//                                  names the object-space medium (default AIR)
//   23.713  4.831  N-LAK9  9.2   one line per surface, in order:
//                                  radius (inf: a plane), thickness to the next surface,
//                                  glass after the surface, clear radius (at most the radius:
//                                  a wider one is limited to it, with a note)
//   power=0.02  20  AIR  100     a thin lens: between two equal media the program holds the
//                                  lens power in place of the curvature
//   image inf                    optional, after the surfaces: the image surface's radius,
//   image -120 size 21.3           and the image size last computed
//
// Glasses are catalogue names (case-insensitive, "MAKER:NAME" where two makers share a name),
// which are the catalogue glass with its maker's dispersion formula, AIR, or nd/V as two
// numbers ("1.5168/64.17"), a model glass.  Keywords are case-insensitive.  The last
// surface's thickness is the distance to the image; the program computes it again whenever it
// locates the image, and the text keeps what was written.
//
// Model values: curv = 1/radius (0 for inf), separation = thickness, clrad = clear radius;
// nd and abbe of the gap after the surface from the glass.  "object inf" is separation[0] =
// 1.0E10 and clrad[0] = tan(field angle); a distance of magnitude 1.0E6 or more is at infinity
// too and must come with a field angle.  A radius between two equal media (the same index at the
// middle wavelength) would be read by the program as a power and is refused there: such a
// surface is a plane (inf) or a thin lens.

#include <optional>
#include <string>
#include <string_view>

#include "core/lens/lens_system.h"
#include "core/prescription/lens_read.h"

namespace lumivane {

// Reads a text prescription.  Everything is checked before a lens is returned; the error is
// the first fault with its line, e.g. "line 7: glass SF99 is not in the catalogue (close
// names: ...)".  The `units` word, if any, is not applied (lengths are taken as written).
LensRead ReadTextPrescription(std::string_view text);

// The prescription of surfaces 0..N+1 of `lens`, which reads back as the same lens: every
// number with the fewest digits that give back its value, radii and field angles too (the
// reader works the curvature and the tangent out of them in extended precision).  A value that
// is exactly a six-byte real, as every value of a system file is, needs only give back the same
// six-byte real: 23.713000000012386 is written 23.713, and the system file written from the
// text is the same file.  A catalogue glass is written by its name (GlassKey), a model glass as
// nd/V even where its numbers are a catalogue glass's (the name would read back as that glass,
// with its maker's dispersion); the wavelengths line only where the wavelengths are not F, d and
// C.  Empty when the lens cannot be written (a count outside 0..25, a value that is not finite,
// wavelengths or a field the reader would refuse); `error` then says why.
std::optional<std::string> WriteTextPrescription(const LensSystem& lens, std::string& error);

}  // namespace lumivane
