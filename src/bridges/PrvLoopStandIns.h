// Platform services the main event loop asks for at its start that have no
// counterpart on this system yet: the Dock tile menu (there is no Dock), the
// movie importer's list of file types (no movie importer) and the system's
// crash logs (none are kept for the application). Each does the least that
// is sound and says so through its result.
#pragma once

#include <cstddef>

#include "bridges/PrvDock.h"  // the Dock tile menu routines the loop calls
#include "platform/MacTypes.h"

// The file-name extensions and file types the movie importer opens: none.
// Counts become 0 and the lists nil; returns 0.
OSErr PrvGetMovieFileTypes(SInt32& extensionCount, Handle& extensions, SInt32& typeCount, Handle& types);

// The newest crash log of the application: its modification date as short
// date and time text into `dateText` and its path into `path` (both
// zero-terminated, cut to their sizes). No crash logs are kept on this system:
// both become empty and the result is fnfErr.
OSErr PrvFindCrashLog(char* dateText, std::size_t dateSize, char* path, std::size_t pathSize);
