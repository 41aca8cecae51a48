#pragma once
// Pictures as PNG and PDF files, drawn from their SVG by librsvg onto a cairo surface.  Kept
// apart from the core so that only what writes these files needs the two libraries; the SVG
// itself comes from RenderSvg.

#include <string>

namespace lumivane {

enum class PictureFormat { kPng, kPdf };

// Draws the SVG document `svg` into the file at `path`: a PNG of the document's size times
// `scale` pixels, or a PDF page of its size in points (where text stays text).  On failure
// `error` says why and the result is false.
bool WritePictureFile(const std::string& svg, const std::string& path, PictureFormat format,
                      std::string& error, double scale = 1.0);

}  // namespace lumivane
