// File and resource utilities of the open menu (OpenMenuUtilities.cpp).
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

void Gifinvertierenauswahlbox();  // invert the GIF headers of a folder's files

void Dateiinresourcekopieren();   // copy a file's data into a resource

void Extractstr();                // extract string lists to a text file

// A chosen folder's files in the file-list window, each with its format,
// size, depth and resolution (files that do not load with message 238 as
// their format); Command-period stops, leaving the list empty.
void Dateilisteauswahlbox();

// A chosen file's string resources in the file-list window for printing.
void Strresourcedrucken();

namespace pv::fileio::detail {
// Inverts the two colours of a GIF whose global table has two entries;
// true when the file was changed.
bool InvertBlackAndWhiteGif(const std::string& path);
// A string list resource as the text file shows it.
std::string StringListText(Handle resource, const Str255& name);
}  // namespace pv::fileio::detail
