// Camera raw files: decoding through the raw decoder library (LibRaw, the
// library form of dcraw, in process), their embedded thumbnails, the ".THM"
// side file and the options dialog with its live preview.
//
// The decoder takes the settings of the raw preference page as dcraw's
// options would: brightness (-b), camera white (-w), automatic white (-a),
// interpolation quality (-q), half size (-h), four colours (-f), a custom
// black level (-k); the red and blue scales correct chromatic aberration
// (-C) and "clip colors" off keeps highlights unclipped (-H 1). The result
// is 8-bit sRGB, turned upright, as dcraw -T writes it. Thumbnails are the
// bytes dcraw -e writes (a JPEG thumbnail without an EXIF block gets the
// small one dcraw adds).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/Dialogs.h"

struct Bildrec;
struct Parameterrec;
struct Prozentdialogrec;

// Decodes the thumbnail of the raw file into the image record: noErr when
// one was read (the caller judges it by the image's size); the profile
// outputs are cleared.
SInt16 Dcrawthumbnailladen(Bildrec* bild, const FSSpec& datei, Ptr& profil, SInt32& profillaenge);
// Writes the raw file's JPEG thumbnail beside it as "<name>.THM"; true when
// the file was made.
bool Thmerzeugen(const FSSpec& raw);

namespace pv::cameraraw {

// The decoder's settings (the raw preference page).
struct Rawoptionen {
    double helligkeit = 1.0;
    double rotskala = 1.0, blauskala = 1.0;
    bool kameraweiss = false, autoweiss = false;
    SInt32 qualitaet = 0;  // 0 bilinear, 1 VNG, 2 PPG, 3 AHD
    bool halb = false, vierfarben = false, clip = true;
    bool eigenesschwarz = false;
    SInt32 schwarzwert = 0;
};
Rawoptionen Optionenaus(const Parameterrec& p);

// What the decoder reports of a file without decoding it: camera, the size
// of the decoded image, the thumbnail's size.
struct Rawinfo {
    std::string hersteller, modell;
    SInt32 breite = 0, hoehe = 0;
    SInt32 miniaturbreite = 0, miniaturhoehe = 0;
};
// noErr; -11 when the bytes are no raw file the decoder knows.
OSErr Rawidentifizieren(const UInt8* daten, std::size_t laenge, Rawinfo& info);

// A decoded image: a 32-bit buffer (alpha byte 0) and its size.
struct Rawbild {
    GWorldPtr gworld = nullptr;
    CTabHandle farben = nullptr;
    SInt32 breite = 0, hoehe = 0;
    void Freigeben();
};
// noErr; -11 for data the decoder cannot read, memFullErr for an image over
// the pixel ceiling or without memory, userCanceledErr when the user stopped
// the progress dialog. `text` gets the decoder's reason.
OSErr Rawdekodieren(const UInt8* daten, std::size_t laenge, const Rawoptionen& optionen, Rawbild& bild,
                    std::string* text = nullptr, Prozentdialogrec* prozent = nullptr);

// The embedded thumbnail as dcraw -e writes it: a JPEG file, or a bitmap
// (8-bit RGB rows, breite x hoehe).
struct Rawminiatur {
    std::vector<UInt8> daten;
    bool jpeg = false;
    SInt32 breite = 0, hoehe = 0;
};
// noErr; -11 when the file has no thumbnail the decoder can give.
OSErr Rawminiaturholen(const UInt8* daten, std::size_t laenge, Rawminiatur& miniatur);

// The options dialog: the settings change as the user clicks (and are
// stored in the preferences at once); the preview decodes at half size with
// the fastest interpolation.
enum class Dialogergebnis { dekodieren, abbrechen, fehlgeschlagen };
Dialogergebnis Rawdialogausfuehren(Bildrec* bild, const UInt8* daten, std::size_t laenge, const FSSpec& datei,
                                   Rawoptionen& optionen);

inline constexpr SInt16 kRawdialogid = 4483;
inline constexpr SInt16 kRawdialogposslot = 219;

namespace detail {
// A lower pixel ceiling for raw images (the fuzz targets keep their inputs
// fast); 0 restores the image ceiling.
void SetRawPixelLimit(SInt64 pixels);

// Sees every preview the dialog draws (the buffer before it is disposed)
// and the dialog once it is filled; for the tests.
struct Vorschaubeobachter {
    virtual ~Vorschaubeobachter() = default;
    virtual void Vorschau(DialogRef dialog, const Rawbild& bild, const Rawoptionen& optionen) {}
};
class ScopedVorschaubeobachter {
public:
    explicit ScopedVorschaubeobachter(Vorschaubeobachter* beobachter);
    ~ScopedVorschaubeobachter();
    ScopedVorschaubeobachter(const ScopedVorschaubeobachter&) = delete;
    ScopedVorschaubeobachter& operator=(const ScopedVorschaubeobachter&) = delete;

private:
    Vorschaubeobachter* vorher_;
};
Vorschaubeobachter* AktuellerVorschaubeobachter();
}  // namespace detail

}  // namespace pv::cameraraw
