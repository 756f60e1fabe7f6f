// Searches, the Finder comment of a file and questions the start-up asks:
// the file types the movie library opens and the application's crash logs.
//
// Searches are our own walk of the folders of the query's scope (no index
// service is used): a file or folder is found when its name or its Finder
// comment matches. Finder comments live in the file's AppleDouble sidecar
// (where this program writes them) or in the `user.xdg.comment` extended
// attribute that desktop file managers use.
//
// Crash logs are neither collected nor sent: PrvFindCrashLog finds none.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/MacTypes.h"

// ---- Searches

// A query: its text and the folders it searches.
//
// The text is either a plain word (found in names and comments, without
// regard to case) or terms of the metadata form joined by "||" or "&&"
// (evaluated left to right):
//   kMDItemDisplayName == "*harbour*"cd || kMDItemFinderComment == "*dawn*"c
// with the attributes kMDItemDisplayName, kMDItemFSName (the name),
// kMDItemFinderComment (the comment) and "*" (either); "==" or "!="; a
// pattern in double quotes where "*" matches any run of characters and "?"
// one character; the flag c ignores case, d is accepted (diacritics are
// compared as they are).
struct PrvSpotlightQuery {
    std::string text;
    std::vector<std::string> scope;  // folders (POSIX paths) walked in order
};

// Creates a query of the UTF-8 text (nil: none); the query is nil when the
// text is missing or cannot be read (with `log`, "Query failed: …" goes to
// standard error). The caller releases it with PrvReleaseSpotlightQuery.
void PrvCreateSpotlightQuery(const char* text, PrvSpotlightQuery*& query, bool log);
void PrvReleaseSpotlightQuery(PrvSpotlightQuery*& query);
// The folders the query walks (the home folder when none is set).
void PrvSetSpotlightQueryScope(PrvSpotlightQuery* query, const std::vector<std::string>& folders);

// Runs the query: `paths` receives at most `maximum` paths of the items
// found, in walk order (each folder's entries sorted by name, a folder's
// contents after the folder itself; symbolic links to folders are not
// followed, hidden items are skipped), `count` their number. With `log`,
// "Found: n" (all items found) and each stored path go to standard error.
void PrvRunSpotlightQuery(PrvSpotlightQuery* query, SInt32& count, SInt32 maximum, std::vector<std::string>& paths,
                          bool log);

// Whether the query's text matches an item of that name and comment (UTF-8).
bool PrvSpotlightQueryMatches(const PrvSpotlightQuery& query, const std::string& name, const std::string& comment);

// ---- Finder comments

// Reads the Finder comment of the item at the POSIX path as UTF-8 into the
// buffer, at most `capacity` bytes (cut before a character that would not
// fit); `length` is the number of bytes written, 0 when there is none (the
// buffer is then unchanged). The sidecar's comment comes first, else the
// `user.xdg.comment` attribute. Returns 0, or the file system's status when
// the item cannot be read.
OSStatus PrvGetSpotlightComment(const char* path, char* buffer, SInt32& length, SInt32 capacity);

// ---- Start-up questions

inline constexpr SInt32 kPrvMovieTypeEntries = 200;  // room in each list
inline constexpr SInt32 kPrvMovieTypeMaximum = 199;  // entries written at most

// The file-name extensions and file types the movie library opens as
// movies, except "gif" and "pdf": two new handles of kPrvMovieTypeEntries
// 6-byte entries {length, four characters, 0} (extensions keep their full
// length and at most four characters; file types have length 4), and their
// counts (at most kPrvMovieTypeMaximum each). memFullErr (both nil) when
// the handles cannot be made.
OSErr PrvGetMovieFileTypes(SInt32& extensionCount, Handle& extensions, SInt32& typeCount, Handle& types);
// Adds one entry of the movie library's list to the two lists (a file type
// when it begins with the character 9, else an extension): false when the
// entry was skipped ("gif", "pdf", or a list is full).
bool PrvAddMovieFileType(const std::string& entry, SInt32& extensionCount, UInt8* extensions, SInt32& typeCount,
                         UInt8* types);

// The newest crash log of the application: its modification date as short
// date and time text into `dateText` and its path into `path` (both
// zero-terminated, cut to their sizes). No crash logs are collected here:
// both are made empty and the answer is fnfErr.
OSErr PrvFindCrashLog(char* dateText, std::size_t dateSize, char* path, std::size_t pathSize);
