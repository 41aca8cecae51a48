#pragma once
// Pictures as PNG and PDF files, drawn from their SVG by librsvg onto a cairo surface.  Kept
// apart from the core so that only what writes these files needs the two libraries; the SVG
// itself comes from RenderSvg.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/files.h"

namespace lumivane {

enum class PictureFormat { kPng, kPdf };

// The SVG document `svg` drawn as a PNG image of the document's size times `scale` pixels.
// False, with the reason in `error`, when the document cannot be read or drawn.
bool DrawPng(const std::string& svg, double scale, std::vector<uint8_t>& png, std::string& error);

// The SVG documents drawn as one PDF, each on a page of its own of the document's size in points
// (where text stays text), in their order.  False, with the reason in `error`, when there is no
// document or one cannot be read or drawn.
bool DrawPdf(std::span<const std::string> svgs, std::vector<uint8_t>& pdf, std::string& error);

// Draws the SVG document `svg` into the file at `path`: a PNG of the document's size times
// `scale` pixels, or a one-page PDF.  The file is replaced whole or not at all (ReplaceFile,
// which also says what becomes of a link of that name).  On failure `error` says why and the
// result is false.
bool WritePictureFile(const std::string& svg, const std::string& path, PictureFormat format,
                      std::string& error, double scale = 1.0,
                      LinkAtName link = LinkAtName::kFollow);

}  // namespace lumivane
