// Small file helpers of the batch functions that write outputs of their own
// (joins, exports, multi-size copies, text conversions): the POSIX paths of
// list entries and folders, the entry's long name, writing a whole file
// under a unique temporary name that then takes the final name, and saving a
// made image under a long name in a folder.
#pragma once

#include <string>
#include <string_view>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Bildrec;
struct Mfrec;
struct Mfdateirec;

namespace pv::batch {

// The file of a list entry.
FSSpec Eintragspec(const Mfdateirec& eintrag);
// The POSIX path of a list entry's file, of a folder FSSpec (the
// folder `parID` of the volume) and of the folder that holds a file. False
// when the folder is unknown.
bool Eintragpfad(const Mfdateirec& eintrag, std::string& pfad);
bool Ordnerpfad(const FSSpec& ordner, std::string& pfad);
bool Dateipfad(const FSSpec& datei, std::string& pfad);
// The entry's name as the disk has it (UTF-8): the long name when it has
// one, else the short name.
std::string Eintragname(const Mfdateirec& eintrag);
// The name without its extension ("a.b.jpg" -> "a.b"; a name whose only
// "." is its first character keeps it), and the extension with its dot.
std::string Namensstamm(std::string_view name);
std::string Namensendung(std::string_view name);
// Whether the name is one path component: not empty, not "." or "..", no
// "/" and no zero byte.
bool Einzelname(std::string_view name);

// Writes the bytes into a new file of the folder under a unique hidden name
// (created exclusively) and gives it `name`: replacing an existing file when
// `ersetzen`, else, when `name` exists, the first free name of the form
// base_2.ext, base_3.ext … (`Freienamengeben`; the final path in
// `geschrieben` either way). The status.
OSErr Dateischreibenundbenennen(const std::string& ordner, const std::string& name, std::string_view daten,
                                bool ersetzen, std::string* geschrieben = nullptr);
// Gives the file written at `temporaer` its final name in the same folder,
// replacing an existing file when `ersetzen` (in one step), else keeping the
// temporary name when the name is taken. The status.
OSErr Endgueltigbenennen(const std::string& temporaer, const std::string& endgueltig, bool ersetzen);
// Gives the file written at `temporaer` the name `name` in `ordner` without
// replacing a file, or, when that is taken, the first free name of the form
// base_2.ext, base_3.ext … (the existing file is kept, and the new one is
// seen beside it, not left under a hidden name). The final path in
// `geschrieben`; the status (dupFNErr when no name is free, the file then
// keeping its temporary name).
OSErr Freienamengeben(const std::string& temporaer, const std::string& ordner, const std::string& name,
                      std::string* geschrieben = nullptr);

// The overwrite decision of the batch record for a new file `name` in the
// folder: false when it is not to be written; else the file's FSSpec
// and the name it is to have (the decision may have changed it).
bool Zielfreigeben(const std::string& ordnerpfad, const std::string& name, Mfrec* mf, FSSpec& datei,
                   std::string& endname);

// Saves the image, its save format already set, silently under a unique
// temporary name beside `datei` and gives the finished file the path
// `endpfad` (replacing); a failed renaming is reported under `name`. True
// when the file was written.
bool Gesichertbenennen(Bildrec* bild, const FSSpec& datei, const std::string& endpfad, const std::string& name,
                       Mfrec* mf);

// Saves a made image (a document of the batch form) in the format of the
// save-popup position into the folder under the UTF-8 name, after the
// overwrite decision of the batch record. True when the file was written.
bool Bildunternamensichern(Bildrec* bild, const FSSpec& ordner, const std::string& name, SInt16 zielposition,
                           Mfrec* mf);

}  // namespace pv::batch
