// Multi-size export (batch code 30): up to eight fitted copies of every
// image, each centred on a canvas of exactly its box size, optionally
// sharpened, written as JPEG (slot 0 optionally as GIF) into the destination
// under the source's name with the slot's addition.
#pragma once

#include <string>
#include <string_view>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

void Mehrfachgroessenexport(const FSSpec& quelle, const FSSpec& ziel);

namespace pv::batch {

// The name of a slot's copy: the stem with the addition appended (insert
// kind 0) or inserted before the last `zeichen` (appended when there is
// none), then the extension.
std::string Mehrfachname(std::string_view stamm, std::string_view zusatz, SInt32 einfuegeart, char zeichen,
                         std::string_view endung);

// The fitted size of a w x h image in a W x H box (each side at least 1).
void Einpassen(SInt32 w, SInt32 h, SInt32 boxbreite, SInt32 boxhoehe, SInt32& breite, SInt32& hoehe);

}  // namespace pv::batch
