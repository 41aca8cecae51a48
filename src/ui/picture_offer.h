#pragma once
// The picture of a result screen, offered at its printer question: F2 draws it over the whole
// screen, S there saves it as an SVG file beside the printer file, and any other key brings the
// table and its question back as they were.

#include <string>
#include <string_view>
#include <vector>

#include "core/plot/cell_picture.h"
#include "core/plot/picture.h"
#include "platform/console.h"
#include "ui/ui.h"

namespace lumivane {

struct PictureOffer {
  Picture picture;
  std::string directory;  // where S saves it
  std::string stem;       // the files are stem-1.svg, stem-2.svg, ...
  // Pictures of the same table that F2 in the picture turns to in turn (the sagittal fan after
  // the tangential one), saved under the same stem.
  std::vector<Picture> following;
};

// The offer of `picture` as "lumivane-<name>-N.svg" in the directory of the printer file of a
// program started in `startDirectory`.
PictureOffer OfferPicture(Picture picture, std::string_view name,
                          const std::string& startDirectory);

// The quiet note on row 25 of a screen whose printer question has a picture.
inline constexpr std::string_view kPictureHint = "F2 picture";
inline constexpr int kPictureHintColumn = 70;  // off the last cell, which would scroll
// Row 25 of a picture before anything is saved, with or without a next picture.
inline constexpr std::string_view kPictureKeysText = "S: save as SVG   any other key: back";
inline constexpr std::string_view kPictureKeysNextText =
    "S: save as SVG   F2: next picture   any other key: back";
// Row 25 of a picture once S has saved it as `fileName`, or failed for `reason`.  Written short
// enough for the longest name a screen saves under, up to the last number tried, to fit the
// row before its last cell.
std::string SavedPictureText(std::string_view fileName);
std::string UnsavedPictureText(std::string_view reason);
// The highest number of a picture file: a directory that full of pictures is more likely one
// where no name can be created at all.
inline constexpr int kMostPictureNumbers = 9999;

// The console's colour of a picture's colour role.
PictureColour ConsoleColour(ColourRole role);
// The cells of a rendered picture in the console's terms.
PictureRows ConsoleCells(const CellPicture& cells);

// Draws the offered picture on the whole screen, braille where the console shows UTF-8 and
// ASCII marks otherwise, and reads keys: S saves (the file name or the failure on row 25), F2
// turns to the following picture where there is one, any other key hides the picture and
// returns.
void ShowOfferedPicture(Ui& ui, const PictureOffer& offer);

// Saves `svg` as the first of stem-1.svg, stem-2.svg, ... in `directory` that does not exist
// yet; the path saved, or empty with `error` set.
std::string SaveNewSvg(const std::string& directory, const std::string& stem,
                       const std::string& svg, std::string& error);

}  // namespace lumivane
