// The settings records outside the main preference record that the settings
// store loads at start and saves at quit: the long preference strings, the
// save settings, the remembered dialog positions, the note switches, the
// custom colour table, the offered save formats and their own extensions, the
// entry histories, the bad-pixel table and the HTML catalogue templates.
//
// Every pointer here is valid from the start of the program (it points at a
// zero-filled record until the shell allocates its own), so that the store
// and the code using the records never meet nil.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

// ---- Long preference strings: stored as "string 0" to "string 122".
inline constexpr SInt16 kPrefstrCount = 123;
struct Prefstrrec {
    Str255 str[kPrefstrCount];
};
extern Prefstrrec* G_prefstrptr;

// The upload settings are four slots in a row: server address, user name,
// password and folder path on the server. The password is a secret: it is
// kept out of the property list (see prefs/PrefsSecrets.h).
inline constexpr SInt16 kPrefstrUploadServer = 31;
inline constexpr SInt16 kPrefstrUploadPassword = 33;
// The name given to the image calculator's result.
inline constexpr SInt16 kPrefstrRechnername = 108;

// ---- The save settings record, stored whole as "save settings". Its fields
// belong to the save options; it is kept as its stored image, a row of
// little-endian words read and set through the helpers below.
inline constexpr SInt32 kSpeichereinstellungenSize = 252;
struct Speichereinstellungen {
    UInt8 image[kSpeichereinstellungenSize] = {0};
};
extern Speichereinstellungen* G_saveprefsptr;
// The signed 32-bit word at a byte position of the record (0 outside it).
SInt32 Speicherwort(const Speichereinstellungen& record, SInt32 byteOffset);
void Speicherwortsetzen(Speichereinstellungen& record, SInt32 byteOffset, SInt32 value);

// Byte positions of the fields of the save settings (32-bit words unless said).
inline constexpr SInt32 kSpPsdoption = 0;
inline constexpr SInt32 kSpPsdflag3 = 4;
inline constexpr SInt32 kSpPsdflag1 = 8;
inline constexpr SInt32 kSpPsdflag2 = 12;
inline constexpr SInt32 kSpPnmmethode = 16;
inline constexpr SInt32 kSpPnmflag = 20;
inline constexpr SInt32 kSpBildcodectyp = 44;        // still-image compression: codec type
inline constexpr SInt32 kSpBildcodec = 48;
inline constexpr SInt32 kSpBildtiefe = 52;           // int16
inline constexpr SInt32 kSpBildqualitaet = 54;
inline constexpr SInt32 kSpFilmcodectyp = 58;        // movie compression
inline constexpr SInt32 kSpFilmcodec = 62;
inline constexpr SInt32 kSpFilmtiefe = 66;           // int16
inline constexpr SInt32 kSpFilmqualitaet = 68;
inline constexpr SInt32 kSpFilmzeitqualitaet = 72;
inline constexpr SInt32 kSpFilmbildrate = 76;        // 16.16 fixed point
inline constexpr SInt32 kSpFilmschluesselbildrate = 80;
inline constexpr SInt32 kSpFilmdatenrate = 84;
inline constexpr SInt32 kSpFilmbilddauer = 88;
inline constexpr SInt32 kSpFilmminqualitaet = 92;
inline constexpr SInt32 kSpFilmminzeitqualitaet = 96;
inline constexpr SInt32 kSpJpegqualitaet = 100;      // 0..100
inline constexpr SInt32 kSpJpegverkleinern = 112;    // shrink to the size limit
inline constexpr SInt32 kSpJpegqualitaetsenken = 116;  // lower the quality to the size limit
inline constexpr SInt32 kSpJpegverkleinerngrenze = 120;  // KB, 10..8192
inline constexpr SInt32 kSpJpegqualitaetsgrenze = 124;   // KB, 10..8192
inline constexpr SInt32 kSpJpegohnesrgb = 128;
inline constexpr SInt32 kSpJpegiptc = 132;
inline constexpr SInt32 kSpJpegkommentar = 136;
inline constexpr SInt32 kSpJpegexif = 140;
inline constexpr SInt32 kSpJpegprofil = 144;
inline constexpr SInt32 kSpJpegxmp = 148;
inline constexpr SInt32 kSpJpegexifminiatur = 152;
inline constexpr SInt32 kSpJpegchroma = 156;         // 0..3
inline constexpr SInt32 kSpJpegkleineminiatur = 160;
inline constexpr SInt32 kSpJpegherstellernotiz = 168;  // keep the maker note
inline constexpr SInt32 kSpJpegbenutzerkommentar = 172;  // keep the user comment
inline constexpr SInt32 kSpJpegjfif = 220;
inline constexpr SInt32 kSpRawoption = 224;
inline constexpr SInt32 kSpJpegexifwiegelesen = 228;   // keep the EXIF segment as read
inline constexpr SInt32 kSpJpegexiflayout = 232;
inline constexpr SInt32 kSpJpegpixelmassebehalten = 236;  // keep the EXIF pixel dimensions
inline constexpr SInt32 kSpPngoption = 240;
inline constexpr SInt32 kSpJpegkodierung = 244;      // 0 baseline, 1 progressive, 2 lossless

// ---- Remembered dialog positions: one slot per dialog, the last top-left
// corner in global coordinates, top in the low 16 bits and left in the high
// 16 bits; 0 when none is remembered.
inline constexpr SInt16 kDialogposCount = 223;
struct Dialogposrec {
    SInt32 pos[kDialogposCount] = {0};
};
extern Dialogposrec* G_dialogposptr;

// ---- Notes not to be shown again: switch n - 1 belongs to note n of the
// notes' string list; non-zero means the note is not shown again.
inline constexpr SInt16 kNoteCount = 55;
extern SInt32 G_notearr[kNoteCount];

// ---- The custom colour table.
extern RGBColor G_palettearr[256];

// ---- Save formats 1 to 84: whether each is offered (entry 0 unused) and each
// format's own file-name extension (a handle of a length-prefixed string;
// entry 0 unused).
inline constexpr SInt16 kSaveformatCount = 84;
extern SInt32 G_savefilteraktivarr[kSaveformatCount + 1];
extern Handle G_sicherneigeneendungarr[kSaveformatCount + 1];

// ---- Entry histories: each nil or a handle of 10 slots of 256 bytes
// (length-prefixed strings).
inline constexpr SInt16 kHistorySlots = 10;
extern Handle G_historytitlehdl;
extern Handle G_historyownerhdl;
extern Handle G_historycategoryhdl;

// ---- The learned bad-pixel table: nil or a handle of kBadpixelSize bytes.
inline constexpr SInt32 kBadpixelSize = 1600012;
extern Handle G_badpixelhdl;

// ---- HTML catalogue templates: text handles, the bytes without terminator.
extern Handle G_htmlbody;
extern Handle G_htmlafterbody;
extern Handle G_htmlbeforebody;
extern Handle G_htmlhead;

namespace pv::prefs {

// A new handle holding a length-prefixed string (its length byte and its
// characters); nil when no memory.
Handle NewStringHandle(const Str255& s);
// The string a handle holds, bounded by the handle's size; empty for nil.
Str255 StringFromHandle(Handle h);
// Replaces the string a handle holds (the handle is resized); false when the
// handle is nil or cannot grow.
bool SetStringHandle(Handle h, const Str255& s);

}  // namespace pv::prefs
