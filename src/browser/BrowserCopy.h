// Copying and moving browser files, with the question before overwriting
// (BrowserCopy.cpp).
//
// What is kept safe: a copy is written under a hidden name in the target
// folder and takes its final name (replacing an existing file there) only
// when it is complete, so a failed, cancelled or cut-off copy leaves both
// the source and the existing target byte for byte; the source of a move
// goes only after its copy holds the final name; a failed final rename is
// reported and the source stays. A move within one file system is a rename
// and keeps the file (its inode). Typed names pass the file-name check.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Dialogs.h"

struct Prozentdialogrec;

// Answers of Browserzielueberschreiben.
inline constexpr SInt32 kZielkopieren = 0;        // go ahead (under unicodename when valid)
inline constexpr SInt32 kZielueberspringen = 1;   // skip this file
inline constexpr SInt32 kZielabbrechen = 2;       // stop the whole run
inline constexpr SInt32 kZielquelleloeschen = 3;  // keep the target, delete the source

// The overwrite question for copying `quelle` to `ziel` (same name in the
// target folder). Looks for an item of the source's full name in the target
// folder; a clash with a folder is alerted (message 92 or 93) and skipped;
// a free name answers 0 at once; otherwise the remembered for-all answer,
// else dialog 416. `unicodename`/`unicodegueltig` receive the full name the
// copy must end up under; `ziel` may change (the shown target). The options
// hide the dialog's skip (2), cancel (3), delete-source (13) and for-all
// (15, 16) buttons; a non-empty title replaces the dialog's.
SInt32 Browserzielueberschreiben(const FSSpec& quelle, FSSpec& ziel, HFSUniStr255& unicodename,
                                 SInt32& unicodegueltig, bool skipanbieten, bool abbrechenanbieten,
                                 const Str255& titel, bool quelleloeschenanbieten, bool zielloeschenbeiallen,
                                 bool fueralleanbieten);

// The short form for callers that copy under the target's own name: the
// dialog without its name field, rename and delete-source buttons; 0
// replace, 2 stop the whole run, 1 skip.
SInt16 Browserzielueberschreiben(const FSSpec& ziel, const FSSpec& quelle);

// Copies (or, with `verschieben`, moves) one file into the folder of `ziel`
// with its resource fork (with `resourcefork`), Finder information, label,
// alias flag, comment and creation date (the modification date too when
// "browser keep filedate after metadata change" is on). It ends up under
// `unicodename` when `unicodegueltig`, else under the source's full name
// with `langername`, else under `ziel`'s name; `ziel` names the result. The
// data goes in chunks of 102,400 bytes, counted into `erledigt` once read
// and once written; with `gesamt` > 0 the percentage shows in `fortschritt`
// whose stop button sets `abgebrochen`. A file moved or copied into the
// numbering folder (program string 953) is numbered once. With
// `seitendateien` the THM and XMP side files follow under the new name with
// their own extension. Read errors are alerted with the source's name, write
// errors with the target's. True when the file was copied or moved.
bool Browserdokopieren(const FSSpec& quelle, FSSpec& ziel, const HFSUniStr255& unicodename, SInt32 unicodegueltig,
                       OSType creator, OSType dateityp, UInt8& abgebrochen, SInt64& erledigt, SInt64 gesamt,
                       bool resourcefork, bool verschieben, Prozentdialogrec* fortschritt, bool langername,
                       bool seitendateien);

// The short form used through the service tables: `datei` into the folder
// `ziel` (its parID the folder's own directory id) under `name`, with type
// and creator; unimpErr never, the file error otherwise (0 on success).
OSErr Browserdokopieren(const FSSpec& datei, const FSSpec& ziel, const Str255& name, OSType typ, OSType creator,
                        bool verschieben);

// Clears the overwrite question's remembered answers (replace all, skip all).
void Resetallflags();

// Gives the file a leading number: the highest leading number of the other
// names in its folder (at least "browser sort folder offset") plus "browser
// sort folder step", padded to "browser digits sortfolder" digits, then a
// blank and the full name. The rename never replaces; the status is the
// result and `datei` names the file.
OSErr Addindex(FSSpec& datei);

namespace pv::browsercopy {
// The THM and XMP side files of a file: those of the movie and camera raw
// rules, and for any file the files of its name with the extension "thm" or
// "xmp" (in any case) instead of its own.
struct Seitendatei {
    FSSpec spec{};
    std::u16string endung;  // u"thm" or u"xmp"
};
std::vector<Seitendatei> Seitendateien(const FSSpec& datei);

// The side files of a file that was renamed to `neuerpfad` follow it: each
// takes the new name's stem with its own extension. A name already taken
// stays as it is, and so does everything when the file is itself a THM or
// XMP file. Failures are not reported (the file itself is renamed).
void Seitendateiennachziehen(const std::vector<Seitendatei>& seiten, const std::string& altername,
                             const std::string& neuerpfad);

// The name typed into an edit item of a dialog (its UTF-8 text, any length).
std::u16string Getipptername(DialogRef dialog, SInt16 item);

namespace detail {
// The name field's state of dialog 416: empty, taken by a file, taken by a
// folder.
struct Namensstatus {
    bool leer = true, vergeben = false, ordner = false;
};
Namensstatus Namepruefen(SInt16 volume, SInt32 ordner, const std::u16string& name);
}  // namespace detail
}  // namespace pv::browsercopy
