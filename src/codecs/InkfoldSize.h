// The page size of an SVG drawing for the SVG-to-PDF converter `inkfold`:
// the root element's width and height, read as lengths in points.
//
// A length is a number at the very start (no leading blank), then nothing
// (user units), or optional white space and exactly one unit of px, pt, pc,
// cm, mm, in, em, ex or %. Lengths follow SVG and CSS: a user unit and a px
// are 1/96 inch (3/4 of a point), 1 in = 2.54 cm = 72 pt, an em is the
// default font of 16 px and an ex half of it. A percentage stands for the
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

// Points in a CSS pixel (and an SVG user unit): 96 of them to the inch.
constexpr double kPointsPerPixel = 72.0 / 96.0;
// Font sizes of the em and ex units in pixels (the default font of 16 px,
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
// root element, or the root is not "svg".
bool ReadPageSize(const std::uint8_t* data, std::size_t size, double maxWidth, double maxHeight, PageSize& page);

// A number for the command line: a complete decimal number, finite.
bool ParseOptionNumber(std::string_view text, double& value);

// The outside files an SVG document's images name that the converter
// leaves out: every reference of an "image" or "feImage" element (href or
// xlink:href) that is neither a data: URL nor a relative path inside the
// drawing's folder (no "..", no scheme, not absolute). In document order,
// each once; empty for a document that cannot be read.
std::vector<std::string> RefusedReferences(const std::uint8_t* data, std::size_t size);

}  // namespace pv::inkfold
