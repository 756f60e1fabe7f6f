// Writing JPEG files: the save-time writer (size and quality searches), the
// file-writing core that gathers the metadata segments the save settings ask
// for, and the rewriting of an existing JPEG file's metadata segments in
// place (the compressed image data is copied unchanged).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;
struct Speichereinstellungen;

// ---- Rewriting the metadata segments of a JPEG file in place

// Arguments of Metadateninjpegdateieinfuegen. Empty items are nil / 0.
struct Jpegmetadatenargumente {
    FSSpec datei;                  // the JPEG file (an alias file is resolved first)
    Handle kommentar{};            // new comment text
    bool kommentareersetzen{};     // drop the file's COM segments
    Handle iptc{};                 // the image's IPTC record
    bool iptcersetzen{};           // drop the file's APP13 segments
    const void* profil{};          // ICC profile to embed
    SInt32 profillaenge{};
    bool profilersetzen{};         // drop the file's APP2 segments
    const void* exif{};            // complete EXIF APP1 payload ("Exif", 0, 0, TIFF structure)
    SInt32 exiflaenge{};
    Handle xmp{};                  // XMP packet to embed
    bool xmpersetzen{};            // drop the file's XMP APP1 segments (forces a rewrite)
    SInt32 modus{};                // alert kind
    bool resourceforkkopieren{};
    OSType dateityp{};             // 'JPEG' counts as the extension JPG
    bool exifabgleichen{};         // update the file's own EXIF from the IPTC record
};

// 0; -1 not a JPEG by extension or broken marker structure; otherwise the
// operating-system error. The file keeps its identity (contents exchanged).
OSErr Metadateninjpegdateieinfuegen(const Jpegmetadatenargumente& argumente);

// Writes the segments EXIF APP1, ICC APP2 chunks, APP13 (from the IPTC
// record), XMP APP1, COM at the current position of the open file; stops at
// the first error, which it leaves in `fehler`.
void Jpegmetadatenschreiben(SInt16 datei, OSErr& fehler, Handle kommentar, Handle iptc, const void* profil,
                            SInt32 profillaenge, const void* exif, SInt32 exiflaenge, Handle xmp);

// The Photoshop APP13 payload for the IPTC record; nil when it yields none.
Handle Iptcapp13erzeugen(Handle iptc);

// Carries the source file's resource fork over to the destination.
void Resourceforkggfkopieren(const FSSpec& quelle, const FSSpec& ziel);

// The JPEG thumbnail for the EXIF IFD1 of the image (and, with
// exifaktualisieren, the image size, orientation and resolution tags of its
// EXIF record). daten is a new block (DisposePtr) or nil.
void Exifthumbnailerzeugen(GWorldPtr quelle, Ptr& daten, SInt32& laenge, SInt32& breite, SInt32& hoehe,
                           Bildrec* bild, bool exifaktualisieren);

// ---- Writing a JPEG file from an image

// Writes one JPEG file from the pixel buffer with the metadata the settings
// select; true when the file was written completely.
bool Jpegmitmetadatenschreiben(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                               OSType dateityp, bool fortschritt, SInt32 modus, Prozentdialogrec* prozent,
                               const Speichereinstellungen& einstellungen);

// The JPEG writer of save-format code 11; true when the file was written.
bool Jfifeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, bool notiz,
                   bool fortschritt, SInt32 modus, Prozentdialogrec* prozent, const Str255& dateiname,
                   const Speichereinstellungen& einstellungen);
