// File previews drawn into a rectangle (see FilePreviews.h).
#include "browser/FilePreviews.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvMovie.h"
#include "browser/BrowserDrawing.h"
#include "browser/IconPreviews.h"
#include "browser/StoredPreviews.h"
#include "formats/core/PhotoCd.h"
#include "formats/core/QuickTimeHelpers.h"
#include "formats/imported/LastResortImport.h"
#include "formats/raster2/Raster2Readers.h"
#include "formats/vector/EpsPreviews.h"
#include "formats/tiffjpeg/CameraRawRecognition.h"
#include "formats/tiffjpeg/EmbeddedThumbnails.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/Geometry.h"
#include "foundation/InternalFonts.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Strings.h"
#include "foundation/Utilities.h"
#include "foundation/ValueExchange.h"
#include "metadata/IimDocuments.h"
#include "platform/files/AppleDouble.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/resources/Resources.h"
#include "platform/ui/TextEdit.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"

namespace {

constexpr SInt16 kFilePreviewsVorschaupict = 29876;
constexpr SInt16 kFilePreviewsEigenesicon = -16455;
constexpr SInt16 kFilePreviewsFilmicon = 1200;
constexpr SInt16 kFilePreviewsErsatzbild = 3500;
constexpr SInt16 kFilePreviewsFehlerdateierweitert = 2;

// Returns a copy, so the handle can be released right afterwards; a null handle gives an empty
// vector.
std::vector<UInt8> FilePreviewsBytes(Handle h) {
    if (!h) return {};
    return std::vector<UInt8>(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
}

// Reads four bytes, highest first, without checking the length: i + 3 must lie inside the vector.
// The bytes 00 00 01 02 give 258.
UInt32 FilePreviewsBE32(const std::vector<UInt8>& v, std::size_t i) {
    return UInt32(v[i]) << 24 | UInt32(v[i + 1]) << 16 | UInt32(v[i + 2]) << 8 | v[i + 3];
}
// The result is signed because resource ids are: the bytes BF B9 give -16455. Here too the caller
// checks the length beforehand.
SInt16 FilePreviewsBE16(const std::vector<UInt8>& v, std::size_t i) { return SInt16(UInt16(v[i] << 8 | v[i + 1])); }

// The picture's frame fitted into the rectangle, enlarged when asked.
Rect FilePreviewsEinpassen(Handle bild, const Rect& rechteck, bool vergroessern) {
    Rect r{};
    Pvgetpictureframe(bild, r);
    // The frame may start anywhere, so it is moved to the origin first: left 10, top 20, right
    // 110, bottom 70 becomes 100 wide and 50 high at 0, 0.
    OffsetRect(&r, SInt16(-r.left), SInt16(-r.top));
    AinBZentrierenMitScale(r, rechteck);
    if (vergroessern) Ainbvergroessern(r, rechteck);
    return r;
}

void FilePreviewsBildzeichnen(Handle bild, const Rect& rechteck, bool vergroessern, bool imbrowser) {
    Rect r = FilePreviewsEinpassen(bild, rechteck, vergroessern);
    // Drawshadow must come first. It paints under the area and makes r smaller by the width of the
    // shadow, and the picture then fills what remains.
    Drawshadow(r, imbrowser);
    DrawPicture(reinterpret_cast<PicHandle>(bild), &r);
}

std::string FilePreviewsEndung(const Str255& name) {
    Str255 e;
    Endunguppercaseholen(name, e);
    return e.str();
}

// The whole data fork (at most `hoechstens` bytes).
bool FilePreviewsDaten(const FSSpec& datei, std::vector<UInt8>& daten, std::size_t hoechstens) {
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr) return false;
    std::ifstream f(pfad, std::ios::binary);
    if (!f) return false;
    f.seekg(0, std::ios::end);
    const std::streamoff n = f.tellg();
    // The size is checked before any memory is reserved, so an oversized file is refused without
    // being loaded.
    if (n < 0 || std::size_t(n) > hoechstens) return false;
    f.seekg(0);
    daten.resize(std::size_t(n));
    f.read(reinterpret_cast<char*>(daten.data()), n);
    // An empty file counts as read successfully and leaves the vector empty.
    return bool(f) || daten.empty();
}

bool FilePreviewsFork(const FSSpec& datei, std::vector<UInt8>& fork) {
    std::string pfad;
    // A missing fork and an empty one both give false, so callers need only one test.
    return pv::files::SpecToPath(datei, pfad) == noErr && pv::files::ReadResourceFork(pfad, fork) == noErr &&
           !fork.empty();
}

// An icon family drawn into the rectangle of the current port.
bool FilePreviewsIcns(const std::vector<UInt8>& daten, const Rect& rechteck) {
    bool fertig = false, alpha = false;
    GWorldPtr offscreen = nullptr;
    Icnsausgeben(daten.data(), daten.size(), rechteck, fertig, offscreen, true, alpha);
    PrvDisposeGWorld(&offscreen);
    return fertig;
}

bool Resourcevorschauausgeben(const FSSpec& datei, const Rect& rechteck, bool behalten, Handle& bild, bool vergroessern,
                              bool imbrowser) {
    if (pv::prefs::Settings().Miscverboseconsole != 0)
        std::fprintf(stderr, "PV: Try to display resource preview of \"%s\"\n", datei.name.str().c_str());
    std::vector<UInt8> fork;
    Resourcevorschau v;
    // A fork that holds only a text note also passes this test, but with type 0; it then falls
    // through to the last line, which returns false.
    if (!FilePreviewsFork(datei, fork) || !Resourcevorschauwaehlen(fork, v)) return false;
    if (v.typ == FourCC("PICT")) {
        // DrawPicture needs the picture in a handle, so the bytes are copied into a new one.
        Handle h = NewHandle(Size(v.daten.size()));
        if (!h) return false;
        std::memcpy(*h, v.daten.data(), v.daten.size());
        FilePreviewsBildzeichnen(h, rechteck, vergroessern, imbrowser);
        // With behalten the handle passes to the caller, who must dispose of it and can give it to
        // Vorschauausgeben again to draw without reading the file. An icon family is never handed
        // out this way; bild then stays as it was.
        if (behalten)
            bild = h;
        else
            DisposeHandle(h);
        return true;
    }
    return v.typ == FourCC("icns") && FilePreviewsIcns(v.daten, rechteck);
}

// A 512 x 342 1-bit start-up screen in the data fork.
bool Startbildschirmausgeben(const FSSpec& datei, const Rect& rechteck) {
    std::vector<UInt8> daten;
    // A row of 512 pixels at 1 bit takes 64 bytes, and 342 rows make 21888. Any other length is
    // refused, so the row copies below stay inside the data.
    if (!FilePreviewsDaten(datei, daten, 21888) || daten.size() != 21888) return false;
    CTabHandle tabelle = GetCTable(1);
    GWorldPtr gw = nullptr;
    PrvNewGWorld(&gw, 512, 342, 1, tabelle);
    if (tabelle) DisposeCTable(tabelle);
    if (!gw) return false;
    {
        pv::bridges::GWorldLock sperre(gw);
        // The rows are copied one at a time because a row of the offscreen world may be longer
        // than the 64 bytes of the file.
        for (SInt32 y = 0; y < 342; ++y)
            std::memcpy(reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw)) + y * PrvGetRowBytes(gw), &daten[std::size_t(y) * 64], 64);
    }
    // The order is top, left, bottom, right, so the height stands before the width.
    Rect r{0, 0, 342, 512};
    AinBZentrierenMitScale(r, rechteck);
    GrafPtr port = nullptr;
    GetPort(&port);
    {
        pv::bridges::GWorldLock sperre(gw);
        Prvcopybitsgworldtografptr(gw, reinterpret_cast<CGrafPtr>(port), Rect{0, 0, 342, 512}, r, ditherCopy, nullptr);
    }
    PrvDisposeGWorld(&gw);
    return true;
}

// The movie's frame at `zeit` scaled into `ziel` of the 32-bit work area
// (clipped to it). False when the frame cannot be decoded.
bool FilePreviewsFilmbild(Movie film, SInt32 zeit, GWorldPtr arbeit, const Rect& ziel) {
    const SInt32 b = ziel.right - ziel.left, h = ziel.bottom - ziel.top;
    if (b < 1 || h < 1) return false;
    GWorldPtr bild = nullptr;
    // The frame is decoded into a world of its own with the size of the target, because the target
    // may stick out of the work area.
    if (PrvNewGWorld(&bild, b, h, 32, nullptr) != noErr || !bild) return false;
    const bool ok = PrvMovieFrameToGWorld(film, zeit, bild) == noErr;
    if (ok) {
        SInt32 ab = 0, ah = 0;
        PrvGetGWorldSize(arbeit, &ab, &ah);
        // The target is cut to the work area. With an area 100 wide and a target from -10 to 50,
        // x0 is 0 and x1 is 50: each row takes 50 pixels, or 200 bytes, starting 10 pixels into
        // the frame.
        const SInt32 x0 = std::max<SInt32>(0, ziel.left), x1 = std::min<SInt32>(ab, ziel.right);
        const SInt32 y0 = std::max<SInt32>(0, ziel.top), y1 = std::min<SInt32>(ah, ziel.bottom);
        // The locks hold both pixel addresses in place during the copy and end with this block,
        // before the frame's world is disposed of.
        pv::bridges::GWorldLock q(bild), z(arbeit);
        // The test x0 < x1 matters: for a target wholly outside the area the difference would be
        // negative and turn into a huge length.
        for (SInt32 y = y0; x0 < x1 && y < y1; ++y)
            std::memcpy(reinterpret_cast<UInt8*>(PrvGetBaseAddr(arbeit)) + y * PrvGetRowBytes(arbeit) + 4 * x0,
                        reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild)) + (y - ziel.top) * PrvGetRowBytes(bild) +
                            4 * (x0 - ziel.left),
                        4 * std::size_t(x1 - x0));
    }
    PrvDisposeGWorld(&bild);
    return ok;
}

// The pictures of the movie drawn into the work area: four frames in a
// 2 x 2 grid for longer movies (when asked for), the frame at the chosen
// offset, or the poster (the frame shown when the movie opens).
bool FilePreviewsFilmbilder(Movie film, SInt32 breite, SInt32 hoehe, GWorldPtr arbeit, const Rect& flaeche) {
    const Parameterrec& p = pv::prefs::Settings();
    const SInt32 bilder = Getmovieframes(film), dauer = PrvMovieDuration(film);
    if (bilder > 7 && p.Browserquicktimemultiframepreview != 0) {
        // Rect coordinates have 16 bits, so the doubled size is capped at 32767 before it is
        // stored.
        Rect doppelt{0, 0, SInt16(std::min<SInt32>(2 * hoehe, 32767)), SInt16(std::min<SInt32>(2 * breite, 32767))};
        AinBZentrierenMitScale(doppelt, flaeche);
        const SInt16 hb = SInt16((doppelt.right - doppelt.left) / 2), hh = SInt16((doppelt.bottom - doppelt.top) / 2);
        bool etwas = false;
        for (SInt32 k = 1; k <= 4; ++k) {
            Rect viertel{doppelt.top, doppelt.left, SInt16(doppelt.top + hh), SInt16(doppelt.left + hb)};
            // Frames 1 and 2 fill the upper row from left to right, frames 3 and 4 the lower one.
            OffsetRect(&viertel, (k % 2 == 0) ? hb : 0, k > 2 ? hh : 0);
            // The frames lie at one to four sixths of the duration: 600 units give 100, 200, 300
            // and 400. The call stands before the ||, so every quarter is drawn even after one has
            // succeeded; one success is enough for true.
            etwas = FilePreviewsFilmbild(film, dauer / 6 * k, arbeit, viertel) || etwas;
        }
        return etwas;
    }
    Rect r{0, 0, SInt16(std::min<SInt32>(hoehe, 32767)), SInt16(std::min<SInt32>(breite, 32767))};
    AinBZentrierenMitScale(r, flaeche);
    const SInt32 versatz = p.Browsermovieframeoffset;
    // The frame number is converted to movie time: frame 30 of 300 in a movie of 6000 units gives
    // 600. An offset of 0 or beyond the last frame uses the current time of the opened movie
    // instead.
    if (versatz > 0 && versatz < bilder)
        return FilePreviewsFilmbild(film, SInt32(SInt64(dauer) * versatz / bilder), arbeit, r);
    return FilePreviewsFilmbild(film, PrvMovieTime(film), arbeit, r);
}

// A movie's preview: its frames drawn over the folder list's background,
// or the movie icon when the movie is too large for previews or cannot be
// read.
bool Filmvorschauausgeben(const FSSpec& datei, const Rect& rechteck) {
    const Parameterrec& p = pv::prefs::Settings();
    SInt32 datenlaenge = 0, resourcelaenge = 0;
    // If the sizes cannot be read, the length stays 0 unless the call sets it, and a length of 0
    // leads to the icon.
    Getfilesizes(datei, datenlaenge, resourcelaenge);
    const SInt32 breite = rechteck.right - rechteck.left, hoehe = rechteck.bottom - rechteck.top;
    // The limit counts units of 1048576 bytes, so a limit of 10 admits up to 10485760. The product
    // is formed in 64 bits, and a preference can lift the limit.
    if (datenlaenge > 0 && breite > 0 && hoehe > 0 &&
        (SInt64(p.Browserpreviewlimit) * (SInt64(1) << 20) >= datenlaenge || p.Browsernosizelimitformoviepreview != 0)) {
        GWorldPtr arbeit = nullptr;
        if (PrvNewGWorld(&arbeit, breite, hoehe, 32, nullptr) == noErr && arbeit) {
            const Rect flaeche{0, 0, SInt16(hoehe), SInt16(breite)};
            // The current drawing world is saved here and restored below. A return in between
            // would leave later drawing in the work area.
            GWorldRetten();
            PrvLockGWorld(arbeit);
            PrvSetGWorld(arbeit);
            Browserlisteundtextfarbesetzen();
            EraseRect(&flaeche);
            // The list colours serve only for the erasing; the work area goes back to black on
            // white before the frames are copied in.
            ForeColor(blackColor);
            BackColor(whiteColor);
            PrvUnlockGWorld(arbeit);
            GWorldRestaurieren();
            Movie film = nullptr;
            SInt32 filmbreite = 0, filmhoehe = 0;
            bool gezeichnet = false;
            if (PrvOpenMovie(datei, film, filmbreite, filmhoehe) == noErr) {
                gezeichnet = FilePreviewsFilmbilder(film, filmbreite, filmhoehe, arbeit, flaeche);
                PrvDisposeMovie(film);
            }
            if (gezeichnet) {
                // The pixels as they are: the port's colours do not tint them.
                GrafPtr port = nullptr;
                GetPort(&port);
                // The port belongs to the caller, so its colours are kept and set again after the
                // copy.
                RGBColor vorne{}, hinten{};
                GetForeColor(&vorne);
                GetBackColor(&hinten);
                ForeColor(blackColor);
                BackColor(whiteColor);
                {
                    pv::bridges::GWorldLock sperre(arbeit);
                    Prvcopybitsgworldtografptr(arbeit, reinterpret_cast<CGrafPtr>(port), flaeche, rechteck, srcCopy,
                                               nullptr);
                }
                RGBForeColor(&vorne);
                RGBBackColor(&hinten);
            }
            PrvDisposeGWorld(&arbeit);
            if (gezeichnet) return true;
        }
    }
    // Reached when the movie is empty, over the limit or unreadable, or when no work area could be
    // made. The icon is fitted from 32 x 32 pixels.
    Rect r{0, 0, 32, 32};
    AinBZentrierenMitScale(r, rechteck);
    return Browsericonausgeben(kFilePreviewsFilmicon, r, false) == noErr;
}

}  // namespace

bool Resourcevorschauwaehlen(std::span<const UInt8> fork, Resourcevorschau& v) {
    v = Resourcevorschau{};
    // The current resource file is a global setting, so each way out of this function puts the
    // caller's file back.
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum ref = pv::res::OpenResourceBytes(fork, fsRdPerm);
    if (ref == -1) {
        UseResFile(vorher);
        return false;
    }
    UseResFile(ref);
    // The preferred id is tried first, then the first resource of the type. The Get1 calls search
    // only the file opened here; the plain ones could find a resource of the program itself.
    auto waehlen = [&](OSType typ, SInt16 id) {
        Handle h = Get1Resource(typ, id);
        if (!h && Count1Resources(typ) > 0) h = Get1IndResource(typ, 1);
        if (!h) return false;
        v.typ = typ;
        // The bytes are copied before the release and so remain usable after the resource file is
        // closed.
        v.daten = FilePreviewsBytes(h);
        ReleaseResource(h);
        return true;
    };
    // An icon family is looked for only when the fork holds no picture at all.
    if (!waehlen(FourCC("PICT"), kFilePreviewsVorschaupict)) waehlen(FourCC("icns"), kFilePreviewsEigenesicon);
    // The text preview: the first note's own type, then its 'Desc' entries.
    if (Count1Resources(FourCC("pnot")) > 0)
        if (Handle h = Get1IndResource(FourCC("pnot"), 1)) {
            const std::vector<UInt8> n = FilePreviewsBytes(h);
            ReleaseResource(h);
            // The type at offset 6 and the id at offset 10 end at byte 12, so a shorter note is
            // not read.
            if (n.size() >= 12 && FilePreviewsBE32(n, 6) == FourCC("TEXT")) {
                v.hattext = true;
                v.textid = FilePreviewsBE16(n, 10);
            }
            if (n.size() >= 14) {
                const UInt16 anzahl = UInt16(FilePreviewsBE16(n, 12));
                // Entries of 20 bytes start at offset 14, and both the stated count and the real
                // length limit the loop: a note of 54 bytes that claims 5 entries yields 2.
                for (std::size_t i = 0; i < anzahl && 14 + 20 * (i + 1) <= n.size(); ++i) {
                    const std::size_t e = 14 + 20 * i;
                    // The loop does not stop at a match, so the last fitting entry decides and
                    // replaces the note's own id.
                    if (FilePreviewsBE32(n, e + 4) == FourCC("Desc") && FilePreviewsBE32(n, e + 8) == FourCC("TEXT")) {
                        v.hattext = true;
                        v.textid = FilePreviewsBE16(n, e + 12);
                    }
                }
            }
        }
    // If the named text does not exist, hattext stays true with empty text, so a caller has to
    // test both.
    if (v.hattext)
        if (Handle t = Get1Resource(FourCC("TEXT"), v.textid)) {
            v.text = FilePreviewsBytes(t);
            ReleaseResource(t);
        }
    CloseResFile(ref);
    UseResFile(vorher);
    return v.typ != 0 || v.hattext;
}

void Drawshadow(Rect& r, bool imbrowser) {
    const Parameterrec& p = pv::prefs::Settings();
    if (p.Browseruseshadow == 0) return;
    // The shadow is painted from the outermost, lightest step inwards, because each filled corner
    // arc has to be covered by the next smaller and darker one.
    for (SInt16 d = 5; d >= 0; --d) {
        RGBColor farbe{};
        if (p.Browserusecustomcolor != 0 && imbrowser) {
            auto anteil = [&](UInt16 c) {
                // The shade runs from half the background colour at d = 0 to nearly the full one
                // at d = 5: a component of 200 gives 100 up to 200. Multiplying by 257 spreads the
                // 8-bit value over 16 bits.
                const int h = (c >> 8) / 2;
                return UInt16((h + d * h / 5) * 257);
            };
            const RGBColor& g = p.Browseruseotherbackground;
            farbe = {anteil(g.red), anteil(g.green), anteil(g.blue)};
        } else {
            // The greys run from 100 at the inner edge to 240 at the outer one.
            const UInt16 grau = UInt16((100 + 28 * d) * 257);
            farbe = {grau, grau, grau};
        }
        RGBForeColor(&farbe);
        MoveTo(SInt16(r.left + 5), SInt16(r.bottom - 6 + d));
        LineTo(SInt16(r.right - 7), SInt16(r.bottom - 6 + d));
        MoveTo(SInt16(r.right - 6 + d), SInt16(r.top + 5));
        LineTo(SInt16(r.right - 6 + d), SInt16(r.bottom - 7));
        // Angles count clockwise from the top, so start 90 is the lower right corner, 0 the upper
        // right and 180 the lower left.
        auto viertel = [&](SInt16 x, SInt16 y, short start) {
            const Rect q{SInt16(y - d - 1), SInt16(x - d - 1), SInt16(y + d + 1), SInt16(x + d + 1)};
            PaintArc(&q, start, 90);
        };
        viertel(SInt16(r.right - 6), SInt16(r.bottom - 6), 90);
        viertel(SInt16(r.right - 6), SInt16(r.top + 5), 0);
        viertel(SInt16(r.left + 5), SInt16(r.bottom - 6), 180);
    }
    ForeColor(blackColor);
    // The caller draws into the smaller rectangle, which leaves the 6 pixels of shadow visible.
    // Without a shadow the early return leaves r unchanged.
    r.right = SInt16(r.right - 6);
    r.bottom = SInt16(r.bottom - 6);
}

void Picthdlthumbausgeben(const Rect& rechteck, Handle bild) {
    if (!bild) return;
    Rect innen = rechteck;
    // One pixel is kept free on each side, so the frame drawn around the picture afterwards still
    // lies inside the given rectangle.
    InsetRect(&innen, 1, 1);
    Rect r = FilePreviewsEinpassen(bild, innen, false);
    DrawPicture(reinterpret_cast<PicHandle>(bild), &r);
    InsetRect(&r, -1, -1);
    FrameRect(&r);
}

void Pictthumbausgeben(const Rect& rechteck, SInt16 id) {
    Handle bild = GetResource(FourCC("PICT"), id);
    if (!bild) return;
    Picthdlthumbausgeben(rechteck, bild);
    ReleaseResource(bild);
}

void Textvorschauausgeben(const FSSpec& datei, const Rect& rechteck) {
    std::vector<UInt8> fork;
    Resourcevorschau v;
    if (!FilePreviewsFork(datei, fork) || !Resourcevorschauwaehlen(fork, v) || !v.hattext || v.text.empty()) return;
    Genevasetzen();
    TextSize(9);
    TETextBox(v.text.data(), long(v.text.size()), &rechteck, teFlushLeft);
    // The font and size are settings of the port, so they go back to the system font at 12 for
    // whatever is drawn next.
    Systemfontsetzen();
    TextSize(12);
}

bool Vorschauausgeben(const Str255& name, SInt16 volume, SInt32 ordner, OSType typ, SInt32 datenlaenge,
                      SInt32 resourcelaenge, const Rect& rechteck, bool behalten, Handle& bild, bool vergroessern,
                      bool iconersatz, WindowRef fenster, bool quicktimeersatz, bool imbrowser) {
    const Parameterrec& p = pv::prefs::Settings();
    // The port is switched only when a window is given, and only then restored at the end. Without
    // a window the preview goes into the current port.
    GrafPtr vorher = nullptr;
    GetPort(&vorher);
    if (fenster) {
        SetPortWindowPort(fenster);
        ForeColor(blackColor);
        BackColor(whiteColor);
    }
    FSSpec datei{};
    FSMakeFSSpec(volume, ordner, name, &datei);
    if (p.Browseruseextendedlog != 0)
        FehlerInDatei(Str255("Display preview of file: " + name.str()), kFilePreviewsFehlerdateierweitert, &datei);
    bool ergebnis = false;
    const std::string endung = FilePreviewsEndung(name);
    // A picture kept from an earlier call is drawn directly, without looking at the type or the
    // file.
    if (bild) {
        FilePreviewsBildzeichnen(bild, rechteck, vergroessern, imbrowser);
        ergebnis = true;
    } else {
        FSSpec seite{};
        // The first matching branch is the only one taken, so the order decides: type-specific
        // readers come before the thumbnail file beside the picture, and that before ICNS and
        // SCRN. A branch that fails leads to the general attempts below.
        if (endung == "ECW") {
            std::string pfad;
            ergebnis = pv::files::SpecToPath(datei, pfad) == noErr && Displayecwpreview(pfad.c_str(), rechteck);
        } else if (typ == FourCC("PCDI") || endung == "PCD") {
            ergebnis = Displaypcdpreview(datei, rechteck);
        } else if (typ == FourCC("CAMf") || endung == "CAM") {
            ergebnis = Displaycampreview(datei, datenlaenge, rechteck);
        } else if (typ == FourCC("EPSF") || endung == "EPS" || endung == "EPSF") {
            ergebnis = Displayepspreview(datei, datenlaenge, rechteck);
        } else if (typ == FourCC("AGD5") || typ == FourCC("AGD6")) {
            ergebnis = Displayfreehand1011preview(datei, typ, datenlaenge, rechteck);
        } else if (Istquicktimedatei(typ, name, volume, ordner)) {
            // A thumbnail file beside the movie is tried first; the movie is opened only when
            // there is none or it cannot be drawn.
            if (Thmvorhanden(datei, seite, false)) ergebnis = Displaypreviewmitquicktime(seite, rechteck);
            if (!ergebnis) ergebnis = Filmvorschauausgeben(datei, rechteck);
        } else if (Extensionindicatesadcrawfile(Str255(endung)) && endung != "DNG") {
            // In the browser a raw file shows only the preview stored in its resource fork;
            // decoding it is left to the other callers.
            if (imbrowser)
                ergebnis = Resourcevorschauausgeben(datei, rechteck, behalten, bild, vergroessern, imbrowser);
            else
                ergebnis = Displaydcrawpreview(datei, datenlaenge, rechteck, true);
        } else if (Thmvorhanden(datei, seite, false)) {
            ergebnis = Displayjpegpreview(seite, rechteck);
        } else if (endung == "ICNS") {
            std::vector<UInt8> daten;
            ergebnis = FilePreviewsDaten(datei, daten, 64u << 20) && FilePreviewsIcns(daten, rechteck);
        } else if (typ == FourCC("SCRN")) {
            std::vector<UInt8> fork;
            Handle schirm = nullptr;
            if (FilePreviewsFork(datei, fork)) {
                const ResFileRefNum alt = CurResFile();
                const ResFileRefNum ref = pv::res::OpenResourceBytes(fork, fsRdPerm);
                if (ref != -1) {
                    UseResFile(ref);
                    if (Handle h = Get1Resource(FourCC("PICT"), 0)) {
                        schirm = h;
                        // Detaching takes the picture away from the resource file, so closing the
                        // file does not destroy it. From then on this function owns the handle and
                        // disposes of it after drawing.
                        DetachResource(h);
                    }
                    CloseResFile(ref);
                }
                UseResFile(alt);
            }
            if (schirm) {
                FilePreviewsBildzeichnen(schirm, rechteck, vergroessern, imbrowser);
                DisposeHandle(schirm);
                ergebnis = true;
            } else {
                ergebnis = Startbildschirmausgeben(datei, rechteck);
            }
        }
        // From here each step runs only if nothing has been drawn so far: the stored resource
        // preview, the EXIF preview, QuickTime, then the icon.
        if (!ergebnis && resourcelaenge != 0)
            ergebnis = Resourcevorschauausgeben(datei, rechteck, behalten, bild, vergroessern, imbrowser);
        if (!ergebnis && Nameenthalten(name, Str255(".JPG"))) ergebnis = Jpegexifpreviewausgeben(datei, rechteck);
        if (!ergebnis && quicktimeersatz) ergebnis = Displaypreviewmitquicktime(datei, rechteck);
        if (!ergebnis && iconersatz) {
            ergebnis = Schreibtischiconausgeben(name, volume, ordner, rechteck, fenster);
            if (!ergebnis) {
                // The substitute icon or picture is drawn, but the result stays false, so the
                // caller can tell it from a real preview.
                if (typ == FourCC("APPL"))
                    Browsericonausgeben(-3996, rechteck, false);
                else
                    Pictthumbausgeben(rechteck, kFilePreviewsErsatzbild);
            }
        }
    }
    Mausformsetzen(0);
    if (fenster) SetPort(vorher);
    return ergebnis;
}
