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
// infinity), GLAS the glass after it (a catalogue name, ___BLANK for a model glass, then two
// flags and the model nd and V), DIAM the semi-diameter.  Files come in ASCII, UTF-8 or UTF-16
// with a byte-order mark.
//
// The program models centred spherical surfaces only and has no stop flag: its aperture stop
// is the surface whose clear radius limits the axial ray.  Reading therefore gives the stop
// the clear radius that makes the file's entrance pupil, and every other surface its
// semi-diameter, enlarged where that would cut the full-field beam, but never beyond the
// hemisphere of the surface (1/|curv|), to which a wider one is limited; the notes say what was
// changed, and where that leaves the beam cut.  Aspheres, conics, mirrors, coordinate breaks
// and other surface types, gradient index and non-sequential files are refused, naming the
// first such surface.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/lens/lens_system.h"
#include "core/prescription/lens_read.h"

namespace lumivane {

// Reads a .zmx file.  Lengths in CM, IN or M are converted to millimetres.  Glasses are looked
// up in the catalogue by name (the file's GCAT makers settle a name two makers share), and the
// file's model nd and V taken for the catalogue's where they agree to 1e-12 (the same glass to
// more digits); a glass not found there is taken from the model nd and V, with a note; ___BLANK
// is a model glass, a six-digit name a glass code (517642: nd 1.517, V 64.2).  PARAXIAL surfaces
// between equal media become thin lenses.  The aperture is the entrance pupil diameter (ENPD),
// the F-number of an object at infinity (FNUM) or the stop's own semi-diameter (FLOA); a stop's
// semi-diameter that gives the pupil to 1e-12 is kept as it stands.  The field is the largest of
// the XFLN/YFLN fields, angles in degrees (stored as their tangent for an object at infinity) or
// object heights.  The last line needs no line end.  A file cut short is told by what it lacks
// and refused as incomplete: no surface at all, a surface without its thickness, a last surface
// with a glass or a thickness after it (a lens surface, not the image), a UTF-16 character cut
// in two.  What the program cannot model (a surface type, a mirror) is named before and instead
// of any of these.
LensRead ReadZmxFile(std::span<const uint8_t> bytes);

// The .zmx text (ASCII) of `lens`: standard surfaces, thin lenses as PARAXIAL surfaces of
// focal length 1/power, catalogue glasses by name (when exactly one catalogue glass has the
// lens' nd and V to 1e-12), all others as model glasses, the program's aperture stop flagged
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
