// What closing a changed document does about saving it: the save options of
// the closing routines (shell/WindowClosing.h) and of their callers.
#pragma once

#include "platform/MacTypes.h"

// Save options: 'ask ' asks for each changed document, 'yes ' saves without
// asking, 'no  ' closes without saving.
inline constexpr OSType kSaveAsk = FourCC("ask ");
inline constexpr OSType kSaveYes = FourCC("yes ");
inline constexpr OSType kSaveNo = FourCC("no  ");
