// The page size of an SVG drawing for the SVG-to-PDF converter `inkfold`:
// the root element's width and height, read as lengths in points.
//
// A length is a number at the very start (no leading blank), then nothing
// (user units), or optional white space and exactly one unit of px, pt, pc,
// cm, mm, in, em, ex or %. A user unit and a px are one point each (the
// drawing is laid out at 72 pixels to the inch), 1 pc = 12 pt, 1 in = 72 pt,
// 1 cm = 28.35 pt, 1 mm = 2.835 pt, an em is the default font size of 16
// and an ex its x height, half of it. A percentage stands for the
// default length (the converter's maximum width or height) whatever its
// number. A length that cannot be read, a negative one and "auto" give 0:
// the converter then refuses the drawing.
//
// Only the first element of the document is looked at, and only when it is
// "svg" (with or without a namespace prefix); the document is not read
// further, nor any outside entity or DTD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pv::inkfold {

// Points in a pixel (and an SVG user unit): the drawing is laid out at 72
// pixels to the inch, so a 200 x 100 px drawing makes a 200 x 100 pt page.
constexpr double kPointsPerPixel = 1.0;
constexpr double kPixelsPerInch = 72.0;
// Font sizes of the em and ex units in points (the default font of 16,
// and the x height of its standard family, half of it).
constexpr double kDefaultFontSize = 16.0;
constexpr double kDefaultXHeight = 8.0;
constexpr double kDefaultMaximum = 500.0;
// The largest page side written (cairo's PDF surface and viewers' limit).
constexpr double kLargestSide = 14400.0;

// The length of `text` in points; false (and `length` untouched) when it
// is not one.
bool ParseLength(std::string_view text, double defaultLength, double& length);

struct PageSize {
    double width = 0;
    double height = 0;
};

// Reads the root element of the SVG document: `size` starts as the maxima;
// width and height present on an "svg" root are read as lengths, 0 when
// they cannot be. False when the bytes are not well-formed XML up to the
// root element, or the root is not "svg"; `why` then says which (the XML
// error with its line, or the root's name).
bool ReadPageSize(const std::uint8_t* data, std::size_t size, double maxWidth, double maxHeight, PageSize& page,
                  std::string* why = nullptr);

// A number for the command line: a complete decimal number, finite.
bool ParseOptionNumber(std::string_view text, double& value);

// The outside files an SVG document's images name that the converter
// leaves out: every reference of an "image" or "feImage" element (href or
// xlink:href) that is neither a data: URL nor a relative path inside the
// drawing's folder (no "..", no scheme, not absolute). In document order,
// each once; empty for a document that cannot be read.
std::vector<std::string> RefusedReferences(const std::uint8_t* data, std::size_t size);

}  // namespace pv::inkfold
