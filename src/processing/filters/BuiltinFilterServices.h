// The built-in filter registry as the image-filter bridge sees it: listing
// by category, the attribute dictionary of a filter and applying a filter to
// an image (installed into pv::services::Tools()).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/graphics/CoreGraphics.h"

namespace pv::filters {

// The category (0 sharpen, 1 blur, 2 colour adjustment, 3 colour effect,
// 4 geometry, 5 distortion, 6 composite, 7 halftone, 8 tile, 9 generator,
// 10 gradient, 11 stylize) of a registered filter; -1 for an unknown one.
SInt32 Eingebautesfilterkategorie(const std::string& kennung);

void Builtinfilterlist(SInt32 kategorie, std::vector<std::string>& namen, std::vector<std::string>& lokal);
bool Builtinfilterdescription(const std::string& kennung, std::vector<std::string>& schluessel,
                              std::string& beschreibung);
// The filter applied to the input image with the given values (numbers as
// text, vectors "[x y]", colours "r g b a"); nil without an input, for an
// unknown filter or on failure.
CGImageRef Builtinfilterapply(const std::string& kennung, CGImageRef eingabe,
                              const std::vector<std::pair<std::string, std::string>>& werte,
                              const std::vector<std::pair<std::string, CGImageRef>>& bilder);

}  // namespace pv::filters
