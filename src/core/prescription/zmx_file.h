#pragma once
// Sequential lens files of the common commercial interchange format (.zmx): a text of
// four-letter commands, system data first (UNIT, ENPD, FTYP, XFLN/YFLN, ...), then one block
// per surface from the object (SURF 0) to the image:
//
//   SURF 3
//     STOP
//     TYPE STANDARD
//     CURV -4.0889761203794569E-2 0 0 0 0 ""
//     DISZ 0.975
//     GLAS N-SF5 0 0 1.67271 32.25 0 0 0 0 0 0
//     DIAM 4.6656 1 0 0 1 ""
//
// CURV is the curvature, DISZ the thickness after the surface (INFINITY for an object at
// infinity), GLAS the glass after it (a catalogue name, ___BLANK for a model glass, then the
// solve type, 1 for a model glass, 0 for a fixed name, 2 for one picked up from the surface that
// follows, and nd and V), DIAM the semi-diameter.  The wavelengths are in micrometres,
// one WAVM line each (number, wavelength, weight; current files list all 24 slots of the other
// program, and the fourth number of FTYP says how many are in use) or, in older files, all on
// one WAVL line; PWAV names the primary one.  Files come in ASCII, UTF-8 or UTF-16 with a
// byte-order mark.
//
// A STANDARD surface may carry a conic constant (CONI), an EVENASPH surface besides it the
// terms of r^2 .. r^16 (PARM 1..8).  GLAS MIRROR makes a surface a mirror; the file's
// thicknesses after it are negative, as this program's are, and the media named after it are
// taken with negative index until the next mirror (core/lens/lens_system.h).
//
// The program models centred surfaces and has no stop flag: its aperture stop
// is the surface whose clear radius limits the axial ray.  Reading therefore gives the stop
// the clear radius that makes the file's entrance pupil, and every other surface its
// semi-diameter, enlarged where that would cut the full-field beam, but never beyond the
// hemisphere of the surface (1/|curv|, or where a conic's sag ends), to which a wider one is
// limited; the notes say what was changed, and where that leaves the beam cut.  Coordinate
// breaks, tilts, decentres, toroids, gratings, other aspheres and other surface types,
// gradient index and non-sequential files are refused, naming the first such surface and why
// (the program models centred systems).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/lens/lens_system.h"
#include "core/prescription/lens_read.h"

namespace lumivane {

// Reads a .zmx file.  Lengths in CM, IN or M are converted to millimetres.  A glass name is the
// catalogue glass with its maker's dispersion formula (the file's GCAT makers settle a name two
// makers share; "MAKER:NAME", as this program writes where they cannot, is taken too), an older
// name the catalogue no longer lists without model values its lead-free successor, with a note;
// a glass not found there is a model glass of the file's nd and V, with a note, where the GLAS
// line marks them as a model glass (solve type 1), and is refused naming the glass where they
// stand beside a fixed name (often placeholders, 1.5 and 40); ___BLANK is a model glass, a
// six-digit name a glass code (517642: nd 1.517, V 64.2).  The wavelengths
// in use become the system's three: one is all three, two the short and the long with the
// primary as the middle, three in order (a note when the primary is not the middle one), of
// more the shortest, the primary and the longest (with a note); a value within 5e-5 nm of F, d
// or C is that line, so a file at F, d and C is the default system; without wavelengths, or with
// one outside 300..2500 nm (a note), F, d and C.  PARAXIAL surfaces between equal media (at the
// middle wavelength) become thin lenses.  The aperture is the entrance pupil diameter (ENPD),
// the image-space F-number (FNUM: the focal length over the pupil diameter, at any conjugate),
// the paraxial working F-number (FNUM with 1: 1 / (2 n' u') of the paraxial marginal ray), the
// object-space numerical aperture (OBNA: n sin of the axial marginal ray's angle) or the object
// cone angle (OBNA with 1: that angle), the last two for a finite object only, or the stop's own
// semi-diameter (FLOA); a stop's semi-diameter that gives the pupil to 1e-12 is kept as it
// stands.  The field is the largest of the XFLN/YFLN fields: angles in degrees (stored as their
// tangent for an object at infinity), object heights, paraxial image heights (FTYP 2: the field
// whose paraxial chief ray reaches that height on the paraxial image plane) or real image
// heights (FTYP 3: the field whose real chief ray meets the image surface there, solved with
// the exact trace to 1e-12 of the height, and refused where no chief ray reaches it); a note
// says what an image height became.  Vignetting factors are not used (a note where any of the
// fields in use has one): the program vignettes at the openings.  The last line needs no line end.
// A file cut short is told by what it lacks and refused as incomplete: no surface at all, a surface
// without its thickness, a last surface with a glass or a thickness after it (a lens surface, not
// the image), a UTF-16 character cut in two.  What the program cannot model (a surface type, a
// mirror) is named before and instead of any of these.
LensRead ReadZmxFile(std::span<const uint8_t> bytes);

// The .zmx text (ASCII) of `lens`: standard surfaces, thin lenses as PARAXIAL surfaces of
// focal length 1/power, catalogue glasses by name with their makers in GCAT (in an order that
// gives a name two makers share to the right one, or as MAKER:NAME where no order can), model
// glasses as ___BLANK with their nd and V even where those are a catalogue glass's, the
// system's wavelengths as WAVM lines (each once: a monochromatic system has one) with the middle
// one as primary (PWAV) and their number in FTYP, the program's aperture stop flagged
// with the entrance pupil diameter as aperture (or with its own size, FLOA, where the system
// has no entrance pupil of some size, which the reader then takes with every opening as it
// stands), the field as three fields (angles for an object at infinity, else heights), every
// number with the fewest digits that give it back (a focal length or an angle too, as the
// reader works the power and the tangent out of it).  Read back with ReadZmxFile it gives the
// same lens, value for value, when no opening cuts the full-field beam (the image surface
// without the gap after it, which is no part of the system), and written again the same file.
// Empty, with `error`, when a value cannot be written or the text would not read back.
std::optional<std::string> WriteZmxFile(const LensSystem& lens, std::string& error);

}  // namespace lumivane
