// Names that a person types for a file or folder (the browser's in-place
// rename field): which are refused, and how the typed text becomes the
// item's Unicode name.
//
// The text shown and typed is the name as it is on disk. A Unicode name of
// this layer carries the disk's ":" as "/" (the way FSRenameUnicode and the
// catalog calls swap them), so a typed ":" is kept as a ":" on disk, and a
// typed "/" (which would name a path) is refused.
#pragma once

#include <string>
#include <string_view>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

namespace pv::files {

// The Unicode name for the typed text. bdNamErr for an empty text, "." and
// "..", a text holding "/" or a NUL, or unpaired surrogates;
// errFSNameTooLong when the name's disk form has more than 255 bytes.
// `name` is written only on success.
OSErr TypedNameToUnicode(std::u16string_view typed, HFSUniStr255& name);

// The text that shows a Unicode name as it is on disk (its "/" as ":").
std::u16string UnicodeNameAsTyped(const HFSUniStr255& name);

}  // namespace pv::files
