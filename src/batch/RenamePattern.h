// The new name of one file by the rename settings (the fields "rename …" of
// Parameterrec and their texts in G_prefstrptr). Names are UTF-8 texts of
// at most 255 bytes. Only facts about the file are read (its folder, image
// format, time code, EXIF data); nothing is renamed here.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// What numbering and restarting remember of the file before: owned by the
// caller for one run (a batch, one camera file, one drawing of the
// preview), zero at its start.
struct Renamelauf {
    SInt32 Zaehler = 0;
    SInt32 Jahr = 0, Monat = 0, Tag = 0, Stunde = 0, Minute = 0, Sekunde = 0;
    SInt32 Letzterordner = 0;
    Str255 Letztebasis;
};

// Computes `neuername` for the file `name` with the file date `datum` (local
// seconds since 1904). `spec` may be nil: the steps that need the file
// (folder name, image format, time code, EXIF data, capture date) are then
// left out. The run state is updated.
void Dodokumentumbenennen(const Str255& name, SInt32 datum, Str255& neuername, SInt32& zaehler, const FSSpec* spec,
                          SInt32& jahr, SInt32& monat, SInt32& tag, SInt32& stunde, SInt32& minute, SInt32& sekunde,
                          SInt32& letzterordner, Str255& letztebasis);
inline void Dodokumentumbenennen(const Str255& name, SInt32 datum, Str255& neuername, const FSSpec* spec,
                                 Renamelauf& lauf) {
    Dodokumentumbenennen(name, datum, neuername, lauf.Zaehler, spec, lauf.Jahr, lauf.Monat, lauf.Tag, lauf.Stunde,
                         lauf.Minute, lauf.Sekunde, lauf.Letzterordner, lauf.Letztebasis);
}

namespace pv::batch {
// The six parts of a local date in seconds since 1904: year, month, day,
// hour, minute, second.
void Renamedatumteilen(UInt32 sekunden, SInt32 (&teile)[6]);
// The date format `format` with the parts filled in (placeholder letters
// from STR# 139, else "A", "M", "J", "H", "N", "S").
std::string Renamedatumtext(const std::string& format, const SInt32 (&teile)[6]);
}  // namespace pv::batch
