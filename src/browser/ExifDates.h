// EXIF and file dates: the moment a picture was taken (from its EXIF data,
// a THM side file, an AVI date chunk, a movie's metadata or a camera raw
// file), written as the file's dates, shifted, numbered in a series, and
// written back into the EXIF dates of a file (ExifDates.cpp).
//
// Dates are local seconds since 1 January 1904 held in 64 bits, so that no
// date wraps (in 2040 or before 1904). Date texts have the EXIF form
// "YYYY:MM:DD HH:MM:SS".
#pragma once

#include <cstddef>
#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"
#include "records/ExifInfo.h"

struct Bildrec;

// A calendar moment; the fields may lie outside their ranges (a month 13,
// a minute -5): converting to seconds carries them into the larger units.
struct Datumzeit {
    SInt64 jahr = 1904, monat = 1, tag = 1, stunde = 0, minute = 0, sekunde = 0;
};

// Local seconds since 1904 of a moment (fields carried) and back.
SInt64 Datumzusekunden(const Datumzeit& datum);
Datumzeit Sekundenzudatum(SInt64 sekunden);
// The EXIF date text of a moment: the year at least four digits, the other
// fields two each.
std::string Exifdatumtext(const Datumzeit& datum);

// ---- Date texts

// The capture date text of an EXIF record: DateTimeOriginal, else
// DateTimeDigitized, else DateTime, wherever they stand; a tag whose first
// 19 bytes are only blanks, "0" and ":" does not count. False without one.
bool Getexifdatefromexifptr(ExifInfo* exif, Str255& text);
// The same for the EXIF record of an image window; empty text without one.
bool Getexifdate(Bildrec* bild, Str255& text);
// Reads year, month, day, hour, minute and second (in this order, one
// separator between the groups) from a date text: the EXIF form, the
// movie form "YYYY-MM-DDTHH:MM:SS" and the raw decoder's. A group that is
// missing reads as 0.
void Exifdatumtextlesen(const Str255& text, Datumzeit& datum);
// Sets the file's creation date and, unless `aenderungbehalten`, its
// modification date to the text's moment; the seconds come back through the
// variables (the modification only when it was written).
OSErr Exifdatumsetzen(const Str255& text, const FSSpec& datei, SInt64& erstellt, SInt64& geaendert,
                      bool aenderungbehalten);

// ---- File and folder dates (0 on success)

// Both 0 first, then the item's creation and modification dates.
OSErr Dogetfiledate(const FSSpec& datei, SInt64& erstellt, SInt64& geaendert);
OSErr Dosetfiledatefromsecs(const FSSpec& datei, SInt64 erstellt, SInt64 geaendert, bool aenderungbehalten);
OSErr Dosetfiledatetomoddate(const FSSpec& datei, SInt64 geaendert);
OSErr Dosetfiledatetocreationdate(const FSSpec& datei, SInt64 erstellt);
OSErr Dogetfolderdatefromsecs(const FSSpec& ordner, SInt64& erstellt, SInt64& geaendert);
OSErr Dosetfolderdatefromsecs(const FSSpec& ordner, SInt64 erstellt, SInt64 geaendert);
// Adds the "browser change filedate" amounts to the dates chosen by
// "browser change creation date" and "browser change mod date", writes both
// and returns them.
OSErr Shiftfiledate(const FSSpec& datei, SInt64& erstellt, SInt64& geaendert);

// ---- Capture dates

// The capture date of a file: a JPEG's own EXIF data; another file's side
// file (THM, MSH, JPG); an AVI file's date chunk; a movie's creation-date
// text; the EXIF data of a TIFF-structured file; a camera raw file's
// capture time from the raw decoder.
bool Dogetfileexifdate(const FSSpec& datei, SInt64& sekunden);
// Sets the file's dates to its capture date (see Dogetfileexifdate).
OSErr Dosetfiledate(const FSSpec& datei, SInt64& erstellt, SInt64& geaendert, bool aenderungbehalten);
// A date-only EXIF record for a camera raw file (the raw decoder's capture
// time); `exif` is left alone when the decoder has none or the extension is
// no raw extension.
void GetRawEXIF(const FSSpec& datei, ExifInfo*& exif);

// The AVI date chunk: the text behind "IDIT" in the first 1,024 bytes,
// numeric ("YYYY:MM:DD HH:MM" of 18 characters) or "WWW MMM DD HH:MM:SS
// YYYY". Reading never leaves the data.
bool Avidatumlesen(const UInt8* daten, std::size_t laenge, Datumzeit& datum);
bool Avidatumholen(const FSSpec& datei, SInt64& sekunden);

// ---- EXIF dates inside files (through the metadata tool; a movie or raw
// file with a side file has the side file changed instead). Problems go to
// error log 5.

// Shifts the EXIF dates by the "metadata change exifdate" amounts.
bool Dochangeexifdate(const FSSpec& datei);
// Sets the EXIF dates to the n-th date of the series that starts at
// "browser set exif date 1" to "6" with the step "browser exif increment
// secs".
bool Dosetexifdate(const FSSpec& datei, SInt32 n);
// Writes the text as the capture dates of a JPEG file (or of the JPEG side
// file of an AVI, MRW or MPG file); DateTime only where the file has it.
bool Dosetexifdatefromstr(const FSSpec& datei, const Str255& text);
