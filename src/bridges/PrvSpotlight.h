// Metadata-store searches, the Finder comment of a file and questions to
// the system that the start-up asks: the movie importer's file types and
// the application's crash logs.
#pragma once

#include <cstddef>

#include "platform/MacTypes.h"

// Reads the Finder comment of the item at the POSIX path as UTF-8 into the
// buffer, at most `capacity` bytes (cut before a character that would not
// fit); `length` is the number of bytes written, 0 when there is none.
// Returns 0, or the file system's status when the item cannot be read.
OSStatus PrvGetSpotlightComment(const char* path, char* buffer, SInt32& length, SInt32 capacity);

// The file-name extensions and file types the movie importer opens.
OSErr PrvGetMovieFileTypes(SInt32& extensionCount, Handle& extensions, SInt32& typeCount, Handle& types);

// The newest crash log of the application: its modification date as short
// date and time text into `dateText` and its path into `path` (both
// zero-terminated, cut to their sizes); both empty and fnfErr when there is
// none.
OSErr PrvFindCrashLog(char* dateText, std::size_t dateSize, char* path, std::size_t pathSize);
