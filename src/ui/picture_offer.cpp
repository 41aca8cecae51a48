/*
 * Packs a picture with the place it may be saved, shows it over the whole screen and writes it out
 * as a numbered SVG file. OfferPicture settles the directory and stem beforehand, and
 * ShowOfferedPicture runs its key loop on that offer. A picture takes two separate routes: to
 * character cells for the console each time it is drawn, and to SVG text only when S is pressed.
 * The offer itself is never changed here, so the same one can be shown again.
 */
#include "ui/picture_offer.h"

#include <filesystem>

#include "core/plot/svg_picture.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "ui/prompts.h"

namespace lumivane {
namespace {

// Writes `text` over row `row` (1-based) of the picture, the rest of the row blank.
void SetRowText(PictureRows& rows, int row, std::string_view text) {
  // A row outside the picture is ignored without a word, so the row must exist before its text is
  // set.
  if (row < 1 || row > static_cast<int>(rows.size())) return;
  std::vector<PictureCell>& cells = rows[row - 1];
  cells.assign(kColumns, PictureCell{});
  // Never the last cell, which the terminal could scroll on.
  for (size_t k = 0; k < text.size() && k + 1 < cells.size(); ++k)
    cells[k].glyph = std::string(1, text[k]);
}

}  // namespace

std::string SavedPictureText(std::string_view fileName) {
  return "Saved " + std::string(fileName) + " by the printer file  any other key: back";
}

std::string UnsavedPictureText(std::string_view reason) {
  return "PICTURE NOT SAVED: " + std::string(reason);
}

PictureOffer OfferPicture(Picture picture, std::string_view name,
                          const std::string& startDirectory) {
  // A relative printer path is relative to where the program started, even after the file
  // menu has changed the current directory.
  std::filesystem::path printer = PrinterPath(startDirectory);
  if (printer.is_relative()) printer = std::filesystem::path(startDirectory) / printer;
  // `following` starts empty, which leaves F2 nothing to turn to until pictures are added to the
  // offer.
  return {std::move(picture), printer.parent_path().string(), "lumivane-" + std::string(name), {}};
}

PictureColour ConsoleColour(ColourRole role) {
  switch (role) {
    case ColourRole::kText:
    case ColourRole::kAxis:
    case ColourRole::kOutline:
      return PictureColour::kPlain;
    case ColourRole::kGrid:
    case ColourRole::kPlane:
      return PictureColour::kFaint;
    case ColourRole::kShort:
      return PictureColour::kBlue;
    case ColourRole::kMiddle:
      return PictureColour::kYellow;
    case ColourRole::kLong:
      return PictureColour::kRed;
    case ColourRole::kTangential:
    case ColourRole::kGlass:
      return PictureColour::kCyan;
    case ColourRole::kSagittal:
    case ColourRole::kFieldRay:
      return PictureColour::kMagenta;
    case ColourRole::kRay:
    case ColourRole::kHighlight:
      return PictureColour::kGreen;
  }
  // Reached only by a value that matches no case; without a default, a compiler can warn when a
  // new role is left out.
  return PictureColour::kPlain;
}

PictureRows ConsoleCells(const CellPicture& cells) {
  PictureRows rows;
  for (const std::vector<Cell>& row : cells.cells) {
    std::vector<PictureCell>& out = rows.emplace_back();
    for (const Cell& cell : row) out.push_back({cell.glyph, ConsoleColour(cell.role)});
  }
  return rows;
}

std::string SaveNewSvg(const std::string& directory, const std::string& stem,
                       const std::string& svg, std::string& error) {
  // With stem-1.svg and stem-2.svg already there, the first two tries come back as taken and the
  // third writes stem-3.svg.
  for (int n = 1; n <= kMostPictureNumbers; ++n) {
    const std::string path = directory + "/" + stem + "-" + std::to_string(n) + ".svg";
    bool taken = false;
    if (WriteNewFile(path, svg, taken, error)) return path;
    // A failure for another reason than a taken name ends the search at once, with `error` as
    // WriteNewFile left it.
    if (!taken) return {};
  }
  error = "no free file name";
  return {};
}

void ShowOfferedPicture(Ui& ui, const PictureOffer& offer) {
  const CellMode mode = ui.console.Unicode() ? CellMode::kBraille : CellMode::kAscii;
  const size_t count = 1 + offer.following.size();
  size_t shown = 0;
  auto pictureAt = [&offer](size_t k) -> const Picture& {
    return k == 0 ? offer.picture : offer.following[k - 1];
  };
  PictureRows rows;
  auto draw = [&] {
    rows = ConsoleCells(RenderToCells(pictureAt(shown), kColumns, kRows, mode));
    // Brings the picture to exactly kRows rows, so that the key line below has a row to go into.
    rows.resize(kRows, std::vector<PictureCell>(kColumns));
    SetRowText(rows, kRows, count > 1 ? kPictureKeysNextText : kPictureKeysText);
  };
  draw();
  for (;;) {
    ui.console.ShowPicture(rows);
    const uint8_t key = ui.console.ReadKeyCode();
    // `key` keeps the first code and lastKey the second, so an extended key whose second code
    // equals 'S' cannot save.
    ui.lastKey = key == kExtendedKey ? ui.console.ReadKeyCode() : key;
    if (key == kExtendedKey && ui.lastKey == kF2Code && count > 1) {
      // With two following pictures `count` is 3 and `shown` runs 0, 1, 2, 0; drawing anew also
      // replaces a save note with the key line.
      shown = (shown + 1) % count;
      draw();
      continue;
    }
    if (key != 'S' && key != 's') break;
    std::string error;
    const std::string path =
        SaveNewSvg(offer.directory, offer.stem, RenderSvg(pictureAt(shown)), error);
    SetRowText(rows, kRows,
               path.empty() ? UnsavedPictureText(error)
                            : SavedPictureText(std::filesystem::path(path).filename().string()));
  }
  ui.console.HidePicture();
}

}  // namespace lumivane
