// File and resource utilities of the open menu (OpenMenuUtilities.cpp).
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

void Gifinvertierenauswahlbox();  // invert the GIF headers of a folder's files

void Dateiinresourcekopieren();   // copy a file's data into a resource

void Extractstr();                // extract string lists to a text file

namespace pv::fileio::detail {
// Inverts the two colours of a GIF whose global table has two entries;
// true when the file was changed.
bool InvertBlackAndWhiteGif(const std::string& path);
// A string list resource as the text file shows it.
std::string StringListText(Handle resource, const Str255& name);
}  // namespace pv::fileio::detail
