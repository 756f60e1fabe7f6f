// Browser entries and folder scanning: a folder read into a browser's sorted
// list of entries (records/BrowserRecords.h, Browserdateirec), the rules that
// hide items, symbolic links as aliases, and the small entry services.
//
// Reading a folder changes nothing on disk, with one exception the user asks
// for: with "browser correct bad dates" on, a JPEG whose file dates lie
// before "browser correct before year" gets its EXIF date as both file dates.
// A camcorder MOD file is listed as an MPEG movie under its own name.
#pragma once

#include <ctime>
#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"
#include "records/BrowserRecords.h"

// Reads the folder into the browser's list (which the caller hands in
// empty). With deleteStore the window's temporary preview store is closed
// and deleted first. A scan that takes longer than a second shows a
// progress bar in the window's status line (and the watch cursor).
void Browsercatalog(SInt16 volume, SInt32 dirID, Browserrec* browser, bool deleteStore);

// The number of items of the folder that a browser shows.
SInt32 Getfilesindir(SInt32 dirID, SInt16 volume);

// The entry at the 0-based index in list order; nil for a negative index or
// one past the end.
Browserdateirec* Browserdateiptrmitindexholen(Browserrec* browser, SInt32 index);

// True when an entry's name equals `name`, ignoring case and diacritics.
bool Browserdateinamevorhanden(Browserrec* browser, const Str255& name);

// Looks the item up: kind 1 for a folder (and then spec.parID becomes the
// folder's own id), 2 for an application, else 0; isAlias for an alias file
// or a symbolic link. On failure the status, outputs untouched.
OSErr Dateinfoholen(FSSpec& spec, SInt32& kind, bool& isAlias);

// Frees one entry (its string object and information block) and clears the
// variable.
void Browsernameptrloeschen(Browserdateirec*& entry);

// Frees every entry of a list; head nil and count 0 afterwards.
void Browserlisteloeschen(Browserdateirec*& head, SInt32& count);

namespace pv::browser {

// Seconds since 1 January 1904 in local time (64 bits) and back.
SInt64 Unixzeitnach1904(std::time_t t);
std::time_t Zeit1904nachunix(SInt64 seconds);

// The upper-case extension used by the hiding rules: the text after the last
// "." of the name (empty when there is none).
std::string Eintragsendung(const Browserdateirec& entry);

// The POSIX path of the folder that holds the entry (empty when unknown).
std::string Eintragspfad(const Browserdateirec& entry);

// The FSSpec of the entry itself (its volume, folder and name).
FSSpec Eintragsdatei(const Browserdateirec& entry);

// A zeroed entry for the item at `path` as the folder scan would make it
// (kind, dates, sizes, names, alias target); nil when the item is dropped
// as an unresolvable alias or cannot be read. Hiding rules are not applied.
// finderFlags, when given, receives the item's own Finder flags.
Browserdateirec* Eintragerzeugen(const std::string& path, UInt16* finderFlags = nullptr);

}  // namespace pv::browser

namespace pv::browser::detail {
// The time a folder scan runs before its progress bar appears (more than
// this many ticks; 60 unless a test sets another, -1 for at once) and the
// highest percentage the last scan's bar showed (-1: no bar).
void SetCatalogProgressDelay(SInt64 ticks);
SInt32 LastCatalogProgress();
}  // namespace pv::browser::detail
