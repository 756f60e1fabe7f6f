// The comment editor: a comment's UTF-8 text edited in a modal dialog
// (dialog 4057 at the remembered position of slot 91).
#pragma once

#include "platform/MacTypes.h"

inline constexpr SInt16 kKommentardialog = 4057;
inline constexpr SInt16 kKommentardialogposslot = 91;

// Shows the comment (a handle of UTF-8 bytes without terminator; nil or
// empty for none) for editing. True when the user chose OK: only then is the
// variable replaced by a new handle of the text (empty when the text is),
// the old one disposed of. Cancel leaves it as it was.
bool Kommentarebearbeiten(Handle& kommentar);
