// The big preview: the selected files side by side in the right pane or in
// the separate preview window, one box each, filled by the big-preview task,
// with the information lines of each file in a text strip under the boxes.
#include "browser/BigPreview.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bridges/PrvControls.h"
#include "platform/files/Files.h"
#include "records/ExifInfo.h"
#include "platform/text/TextEncoding.h"
#include "browser/StoredPreviews.h"
#include "foundation/Strings.h"
#include "formats/core/QuickTimeHelpers.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvMovie.h"
#include "bridges/PrvDialogs.h"
#include "foundation/DialogLifecycle.h"
#include "bridges/PrvGWorld.h"
#include "browser/BigPreviewSlot.h"
#include "browser/BrowserClicks.h"
#include "browser/BrowserDrawing.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserLayoutServices.h"
#include "browser/BrowserNotes.h"
#include "browser/BrowserPanes.h"
#include "browser/BrowserRedraw.h"
#include "browser/BrowserSelection.h"
#include "browser/BrowserWindow.h"
#include "browser/PreviewTasks.h"
#include "effects/InfoFieldSelection.h"
#include "foundation/Geometry.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "foundation/Utilities.h"
#include "metadata/Exif.h"
#include "metadata/OutsideTools.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "processing/AlphaChannel.h"
#include "processing/Histogram.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"
#include "tools/ImageInformationTexts.h"
#include "windows/CloseImage.h"
#include "windows/ResourceCopies.h"
#include "windows/Screens.h"

namespace {

constexpr SInt16 kZuvieleVorschauen = 1135;  // program string: too many files for the preview
constexpr SInt16 kVorschauschalterNotiz = 49;
// A slot's line list stops growing at this count. PreviewAppend drops further lines silently, and
// Metadatenzeilenteilen stops splitting once it is reached.
constexpr SInt32 kTextzeilenmax = 299;
constexpr SInt16 kHandcursor = 128;  // the hand that pans
constexpr SInt16 kPreviewInfolabels = 3000;   // labels of the information lines
constexpr SInt16 kPreviewMovieTexts = 31230;  // item 3: the unit of a movie's size

// Gives the preferences record, or a static zeroed one while G_origingParameterPtr is null, so
// callers can read and assign fields without a null test. Values assigned to the static record
// stay there and do not reach the preferences.
Parameterrec& PreviewPrefs() {
    static Parameterrec none{};
    return G_origingParameterPtr ? *G_origingParameterPtr : none;
}

// Takes 32-bit edges so that callers can compute in full width. The narrowing to SInt16 is not
// clamped, so edges must lie within -32768 to 32767. The order is top, left, bottom, right, as in
// Rect.
Rect PreviewBox(SInt32 top, SInt32 left, SInt32 bottom, SInt32 right) {
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

// The separate window takes precedence over the browser's pane. Drawing code has to ask here each
// time, because the preview can change windows between two calls.
WindowRef PreviewPort(Browserrec* b) { return b->Previewfenster ? b->Previewfenster : b->Browserfenster; }

// The scroll bar's width beside the strip: narrower in the separate window.
SInt32 PreviewBarWidth(const Browserrec* b) { return b->Previewfenster ? 11 : 15; }

// The one place where lines enter a slot's Textzeilen, which keeps the limit in force for pictures
// and movies alike.
void PreviewAppend(Bpreviewslot& s, const Str255& label, const Str255& wert) {
    if (SInt32(s.Textzeilen.size()) >= kTextzeilenmax) return;
    s.Textzeilen.push_back({label, wert});
}

// Every formatted EXIF line as an information line.
void PreviewExifLines(Bpreviewslot& s, ExifInfo* exif) {
    if (!exif) return;
    // The tags are turned into text before the count is taken, since the loop reads the formatted
    // lines by index.
    ExifTagsToText(exif);
    const SInt32 n = ExifTextLineCount(exif);
    for (SInt32 i = 0; i < n; ++i) {
        Str255 label, wert;
        ExifGetTextLine(exif, i, label, wert);
        PreviewAppend(s, label, wert);
    }
}

// The file of the k-th selected entry; false for a folder, an application or
// an alias whose target is unknown.
bool PreviewEntryFile(const Browserdateirec& e, FSSpec& spec) {
    // Only kind 0 counts as a file here. On this early return the caller's spec is left untouched.
    if (e.Eintragsart != 0) return false;
    spec = FSSpec{};
    // An alias stands for its target, so the preview loads and compares the target's volume,
    // folder and name instead of those of the alias file.
    if (e.Aliasflag) {
        if (Str255(e.Aliasname).empty()) return false;
        spec.vRefNum = e.Aliaszielvolume;
        spec.parID = e.Aliaszielordner;
        spec.name = e.Aliasname;
    } else {
        spec.vRefNum = e.Volumenummer;
        spec.parID = e.Elternordnerid;
        spec.name = e.Dateiname;
    }
    return true;
}

// The pane's rectangle without the strip (the separate window's content less
// the strip), before the room for the strip's scroll bar is taken off.
Rect PreviewPane(Browserrec* b) {
    Rect r{};
    Previewrectholen(b, r);
    return r;
}

// The texts of one column of the strip.
void PreviewColumn(Browserrec* b, SInt32 slot, const Rect& strip, SInt32 lines, SInt32 first) {
    const Bpreviewslot& s = b->Bpreviewslots[slot];
    const SInt32 n = std::max<SInt32>(1, b->Bigpreviewanzahl);
    // The columns share the width left of the scroll bar equally. With a strip from 0 to 615, a
    // bar of 15 and two files, w is 300 and slot 1 covers 300 to 600. The lower bound of 1 on n
    // avoids a division by zero when the count was reset.
    const SInt32 w = (strip.right - strip.left - PreviewBarWidth(b)) / n;
    const Rect column = PreviewBox(strip.top + 1, strip.left + slot * w, strip.bottom, strip.left + (slot + 1) * w);
    // The old clip region is saved and put back at the end, so a long text is cut at its own
    // column and later drawing in the window is not.
    RgnHandle alt = NewRgn();
    GetClip(alt);
    ClipRect(&column);
    Browserhintergrunderaserect(column);
    FontInfo fi{};
    GetFontInfo(&fi);
    const SInt32 zeile = std::max<SInt32>(1, fi.ascent + fi.descent);
    // Labels get a third of the column plus 4 pixels. In a column 300 wide that is 104, and the
    // values begin 4 pixels further on, at 108.
    const SInt32 labelbreite = w / 3 + 4;
    // Runs one row beyond the count of whole rows, so a partly visible last line is drawn too and
    // cut by the clip.
    for (SInt32 row = 0; row <= lines; ++row) {
        const SInt32 i = first + row;
        if (i < 0 || i >= SInt32(s.Textzeilen.size())) break;
        Str255 label = s.Textzeilen[std::size_t(i)].Label;
        // Str255 counts its characters from 1, so the index length() is the last character. A
        // label that already ends in a colon does not get a second one.
        if (!label.empty() && label[label.length()] != ':') label.append(":");
        const SInt32 top = column.top + row * zeile;
        const Rect l = PreviewBox(top, column.left, top + zeile, column.left + labelbreite);
        const Rect v = PreviewBox(top, column.left + labelbreite + 4, top + zeile, column.right);
        if (!label.empty()) {
            TextFace(bold);
            PrvDrawUTF8StringTruncated(label, &l, teFlushRight);
        }
        // Goes back to plain style before the value and also before leaving, so bold does not
        // carry over into later text.
        TextFace(normal);
        PrvDrawUTF8StringTruncated(s.Textzeilen[std::size_t(i)].Wert, &v, teFlushLeft);
    }
    SetClip(alt);
    DisposeRgn(alt);
}

// The screen the full-screen window goes to: the active screen whose index
// among the active screens is "display text monitor", else the main screen.
Rect PreviewScreen() {
    SInt32 index = 0;
    for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd), ++index)
        if (index == PreviewPrefs().Displaytextmonitor) return (**gd).gdRect;
    // Reached when the stored index is negative or beyond the device list, for example after a
    // screen was unplugged. With no main device either, the result is an empty rectangle, on which
    // Previewwindowfullnormal gives up.
    GDHandle main = GetMainDevice();
    return main ? (**main).gdRect : Rect{};
}

}  // namespace

namespace pv::browser {

// Splits the area into n boxes side by side at full height. The last box takes the remainder of
// the division: a width of 100 for three files gives 0 to 33, 33 to 66 and 66 to 100. For n of 0
// or less the result is empty.
std::vector<Rect> Bpreviewboxen(const Rect& area, SInt32 n) {
    std::vector<Rect> boxen;
    if (n <= 0) return boxen;
    const SInt32 w = (area.right - area.left) / n;
    for (SInt32 k = 0; k < n; ++k) {
        Rect r = area;
        if (n > 1) {
            r.left = SInt16(area.left + k * w);
            r.right = k == n - 1 ? area.right : SInt16(area.left + (k + 1) * w);
        }
        boxen.push_back(r);
    }
    return boxen;
}

// Splits a listing into label and value pairs at the first colon of each line, so a value may
// contain colons itself: "Date : 10:20" becomes "Date" and " 10:20". Spaces before the colon are
// trimmed, while the space after it stays in the value.
std::vector<std::pair<std::string, std::string>> Metadatenzeilenteilen(const std::string& liste) {
    std::vector<std::pair<std::string, std::string>> zeilen;
    std::size_t from = 0;
    while (from < liste.size() && SInt32(zeilen.size()) < kTextzeilenmax) {
        // Either line ending character ends a line. A CR LF pair therefore yields an empty line in
        // between, which is skipped below.
        std::size_t to = liste.find_first_of("\r\n", from);
        if (to == std::string::npos) to = liste.size();
        const std::string zeile = liste.substr(from, to - from);
        from = to + 1;
        if (zeile.empty()) continue;
        const std::size_t doppelpunkt = zeile.find(':');
        // A line without a colon is kept whole as a label with an empty value. The cut at 255
        // bytes here and below matches what a Str255 can hold.
        if (doppelpunkt == std::string::npos) {
            zeilen.push_back({zeile.substr(0, 255), std::string()});
            continue;
        }
        std::string label = zeile.substr(0, doppelpunkt);
        while (!label.empty() && label.back() == ' ') label.pop_back();
        zeilen.push_back({label.substr(0, 255), zeile.substr(doppelpunkt + 1, 255)});
    }
    return zeilen;
}

// Fills the slot's three 256-entry histograms from its image. s.Bild must be set beforehand;
// without an image the arrays stay at zero but have their full size.
void Bpreviewhistogramme(Bpreviewslot& s, const RGBColor* palette) {
    s.Histogramm1.assign(256, 0);
    s.Histogramm2.assign(256, 0);
    s.Histogramm3.assign(256, 0);
    if (!s.Bild) return;
    // Histogrammberechnen wants a fourth array, which the slot does not keep, so it goes into a
    // local one and is dropped.
    std::vector<SInt32> hell(256, 0);
    Histogrammberechnen(hell.data(), s.Histogramm1.data(), s.Histogramm2.data(), s.Histogramm3.data(), s.Bild, palette,
                        0, 0, 0, 0);
}

}  // namespace pv::browser

// Releases what a slot owns: movie, image, histograms and information lines. Datei, Box and the
// short texts such as Isotext remain, so whoever fills the slot again must overwrite those. An
// index out of range is ignored.
void Browserdelgworld(Browserrec* b, SInt32 slot) {
    if (!b || slot < 0 || slot >= kBpreviewslots) return;
    Bpreviewslot& s = b->Bpreviewslots[slot];
    Movie film = reinterpret_cast<Movie>(s.Film);
    PrvDisposeMovie(film);
    s.Film = nullptr;
    s.Filmcontroller = nullptr;
    if (s.Bild) PrvDisposeGWorld(&s.Bild);
    // A null Bild is the sign by which Redrawbpreview knows that the slot has to be filled again.
    s.Bild = nullptr;
    s.Histogramm1.clear();
    s.Histogramm2.clear();
    s.Histogramm3.clear();
    s.Textzeilen.clear();
}

void Browserdelgworlds(Browserrec* b) {
    if (!b) return;
    // Goes over the whole slot array and not just the first Bigpreviewanzahl, so nothing is left
    // behind in a slot beyond the current count. The count of 0 then makes the loops over shown
    // slots do nothing until Redrawbpreview sets it again.
    for (SInt32 i = 0; i < kBpreviewslots; ++i) Browserdelgworld(b, i);
    b->Bigpreviewanzahl = 0;
}

// Moves a finished picture into a slot. Past the first check the function owns the record: it
// keeps the image, clears the record and sets the caller's pointer to null. On the early return
// the caller still owns it.
void Bpreviewslotbilduebernehmen(Browserrec* b, SInt32 slot, Bildrec*& bild) {
    if (!b || !bild || slot < 0 || slot >= kBpreviewslots) return;
    Bpreviewslot& s = b->Bpreviewslots[slot];
    const Parameterrec& p = PreviewPrefs();
    s.Textzeilen.clear();
    // Browserdelgworld leaves these short texts alone and the picture may have no EXIF data, so
    // without this reset the previous file's values would remain in the slot.
    for (Str63* t : {&s.Isotext, &s.Brennweitetext, &s.Belichtungskorrekturtext, &s.Belichtungszeittext,
                     &s.Blendentext, &s.Groessentext})
        *t = Str63();
    // The order matters: transparency is first made into an alpha channel, which the next line can
    // then flatten into the image if the preference asks for it.
    if (bild->Transparenzaktiv) Alphakanalaustransparenz(bild, false);
    if (bild->Alphagworld && p.Browserpreviewwithalpha) Flattenalphakanal(bild, false);
    if (s.Bild) PrvDisposeGWorld(&s.Bild);
    Optionalemetadatenauswerten(bild, 0);
    if (ExifInfo* exif = bild->Exifdaten) {
        Str255 t;
        ExifGetTextValueForTag(exif, 34855, t);
        // The prefix is added only to a value that exists, so a missing tag leaves the text empty
        // instead of showing a bare "ISO". A value of "400" becomes "ISO 400", and below "2.8"
        // becomes "f/2.8".
        if (!t.empty()) s.Isotext = Str63(Str255(("ISO " + t.str()).c_str()));
        ExifGetTextValueForTag(exif, 37386, t);
        s.Brennweitetext = Str63(t);
        ExifGetTextValueForTag(exif, 37380, t);
        s.Belichtungskorrekturtext = Str63(t);
        ExifGetTextValueForTag(exif, 33434, t);
        s.Belichtungszeittext = Str63(t);
        ExifGetTextValueForTag(exif, 33437, t);
        if (!t.empty()) s.Blendentext = Str63(Str255(("f/" + t.str()).c_str()));
    }
    s.Groessentext =
        Str63(Str255((std::to_string(bild->Bildbreite) + "x" + std::to_string(bild->Bildhoehe)).c_str()));
    // The preference picks the source of the information lines: 0 for the fixed fields followed by
    // the EXIF lines, 1 for the user's chosen fields, 2 for the outside tool's listing. With
    // another value the slot has no lines.
    switch (p.Browserpreviewinfodatakind) {
        case 0: {
            for (SInt32 feld = -1; feld <= 9; ++feld) {
                Str255 label, wert;
                Bildinfofeldholen(bild, feld, label, wert);
                PreviewAppend(s, label, wert);
            }
            PreviewExifLines(s, bild->Exifdaten);
            break;
        }
        case 1: {
            // The fields chosen for the text below previews, in their order.
            const Infoselection& felder = p.Browsermetadatarec;
            // The stored count is held within the array's size, so a damaged preference cannot
            // make the loop read past `codes`.
            const SInt32 anzahl = std::clamp<SInt32>(felder.count, 0, SInt32(std::size(felder.codes)));
            for (SInt32 k = 0; k < anzahl; ++k) {
                Str255 label, wert;
                std::string unicode;
                Getinfoseldescription(felder.codes[k], label);
                Getpictureinformation(bild, felder.codes[k], wert, unicode, false);
                PreviewAppend(s, label, wert);
            }
            break;
        }
        case 2: {
            Handle liste = nullptr;
            if (ExiftoolListTags(s.Datei, liste, Str255("en")) == noErr && liste) {
                // A handle's contents carry no terminating zero, so the length has to come from
                // GetHandleSize.
                const std::string text(*liste, std::size_t(GetHandleSize(liste)));
                for (const auto& [label, wert] : pv::browser::Metadatenzeilenteilen(text))
                    PreviewAppend(s, Str255(label.c_str()), Str255(wert.c_str()));
            }
            // Stands outside the status test, because a handle may have been returned together
            // with an error.
            if (liste) DisposeHandle(liste);
            break;
        }
        default: break;
    }
    // The image changes owner here. The record's pointer is cleared before Fensterinhaltloeschen
    // gets the record, otherwise the slot could be left with an image that was disposed of along
    // with it.
    s.Bild = bild->Bildgworld;
    bild->Bildgworld = nullptr;
    // Has to run after s.Bild is set and before the record is cleared, since it needs the image
    // from the slot and the palette from the record.
    if (b->Zeigehistogramm) pv::browser::Bpreviewhistogramme(s, bild->Bildpalette);
    Fensterinhaltloeschen(bild);
    bild = nullptr;
    WindowRef fenster = PreviewPort(b);
    if (!fenster) return;
    // While the flag is set, Redrawbpreview returns at once, so drawing the slot cannot start a
    // second redraw. The old value is restored rather than false, because a call that comes
    // through Redrawbpreview arrives with the flag already set.
    const bool alt = b->Zeichnetbpreview;
    b->Zeichnetbpreview = true;
    Bpreviewslotzeichnen(b, fenster, slot);
    b->Zeichnetbpreview = alt;
    if (b->Zeigepreviewtext) Redrawpreviewscroll(b);
    PrvFlushWindow(fenster);
}

namespace {

// The information lines of a movie: name, size, rate, tracks, duration, file
// size, then the EXIF lines of its camera's THM file.
void PreviewMovieLines(Bpreviewslot& s, Movie film, SInt32 breite, SInt32 hoehe) {
    auto label = [](SInt16 n) {
        Str255 t;
        PVGetIndString(t, kPreviewInfolabels, n);
        return t;
    };
    // Formats with two decimals and swaps the point for the program's decimal separator: 12.5
    // becomes "12,50" where that is a comma.
    auto zahl = [](double wert) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", wert);
        for (char* c = text; *c; ++c)
            if (*c == '.') *c = Nachkommatrennzeichen();
        return std::string(text);
    };
    std::string pfad;
    // The name comes from the path when there is one, and otherwise from the spec's MacRoman name.
    // Both are held as UTF-8 at first and then converted back to MacRoman for the Str255.
    std::string name = pv::files::SpecToPath(s.Datei, pfad) == noErr ? pfad.substr(pfad.rfind('/') + 1)
                                                                      : pv::text::MacRomanToUtf8(s.Datei.name.view());
    PreviewAppend(s, label(11), Str255(pv::text::Utf8ToMacRoman(name).c_str()));
    Str255 pixel;
    PVGetIndString(pixel, kPreviewMovieTexts, 3);
    PreviewAppend(s, label(1),
                  Str255((std::to_string(breite) + "x" + std::to_string(hoehe) + " " + pixel.str()).c_str()));
    PreviewAppend(s, label(12), Str255(zahl(1.0).c_str()));  // movies here play at their normal rate
    PreviewAppend(s, label(13), Str255(std::to_string(PrvMovieTrackCount(film)).c_str()));
    // The duration is counted in units of kPrvMovieTimeScale, and the division turns it into
    // seconds.
    PreviewAppend(s, label(14), Str255((zahl(double(PrvMovieDuration(film)) / kPrvMovieTimeScale) + "s").c_str()));
    Str255 groesse;
    std::error_code fehler;
    const auto daten = pfad.empty() ? 0 : std::filesystem::file_size(pfad, fehler);
    // Sizes above INT32_MAX are shown as that maximum, because Bytesinstring gets a 32-bit number.
    // If the size cannot be read, the line still appears with an empty value.
    if (!pfad.empty() && !fehler) Bytesinstring(SInt32(std::min<std::uintmax_t>(daten, INT32_MAX)), groesse, true);
    PreviewAppend(s, label(7), groesse);
    FSSpec thm{};
    if (!Thmvorhanden(s.Datei, thm, true)) return;
    ExifInfo* exif = nullptr;
    ExifReadFromFile(thm, exif);
    PreviewExifLines(s, exif);
    // The lines were copied into the slot, so the EXIF data can go.
    if (exif) ExifDisposeInfo(exif);
}

// A movie's slot: its first frame reduced into the box (no controller: the
// frame stands still) and its information lines. False when the file is no
// movie the libraries open; the slot then stays empty.
bool PreviewMovieSlot(Browserrec* b, SInt32 slot) {
    Bpreviewslot& s = b->Bpreviewslots[slot];
    Movie film = nullptr;
    SInt32 breite = 0, hoehe = 0;
    // The movie is opened and its frame drawn into local variables first. A failure up to that
    // point frees these and leaves the slot's contents as they were.
    if (PrvOpenMovie(s.Datei, film, breite, hoehe) != noErr) return false;
    // Rect holds 16-bit edges, so larger movie sizes are capped before the frame is fitted into
    // the box.
    Rect rahmen{0, 0, SInt16(std::min<SInt32>(hoehe, 32767)), SInt16(std::min<SInt32>(breite, 32767))};
    AinBZentrierenMitScale(rahmen, s.Box);
    // At least one pixel each way, since a very long, narrow movie can shrink to zero on one side.
    const SInt32 w = std::max<SInt32>(1, rahmen.right - rahmen.left), h = std::max<SInt32>(1, rahmen.bottom - rahmen.top);
    GWorldPtr bild = nullptr;
    if (PrvNewGWorld(&bild, w, h, 32, nullptr) != noErr || PrvMovieFrameToGWorld(film, 0, bild) != noErr) {
        if (bild) PrvDisposeGWorld(&bild);
        PrvDisposeMovie(film);
        return false;
    }
    // Comes after the last step that can fail and before the new values are stored; later it would
    // dispose of the new image and movie.
    Browserdelgworld(b, slot);
    for (Str63* t : {&s.Isotext, &s.Brennweitetext, &s.Belichtungskorrekturtext, &s.Belichtungszeittext,
                     &s.Blendentext, &s.Groessentext})
        *t = Str63();
    s.Groessentext = Str63(Str255((std::to_string(breite) + "x" + std::to_string(hoehe)).c_str()));
    s.Bild = bild;
    // From here on the slot owns the movie and its frame, and Browserdelgworld releases both.
    s.Film = film;
    PreviewMovieLines(s, film, breite, hoehe);
    WindowRef fenster = PreviewPort(b);
    if (!fenster) return true;
    Bpreviewslotzeichnen(b, fenster, slot);
    if (b->Zeigepreviewtext) Redrawpreviewscroll(b);
    PrvFlushWindow(fenster);
    return true;
}

}  // namespace

// Fills an empty slot for s.Datei, whose Box must already be set. A movie is done at once on this
// call. For other files the image comes from the big-preview task: it is taken if ready, awaited
// if requested, and otherwise requested now, in which case the slot stays empty for the moment.
void Bpreviewslotfuellen(Browserrec* b, SInt32 slot) {
    if (!b || slot < 0 || slot >= kBpreviewslots) return;
    Bpreviewslot& s = b->Bpreviewslots[slot];
    FInfo info{};
    if (FSpGetFInfo(&s.Datei, &info) == noErr &&
        Istquicktimedatei(info.fdType, Str255(s.Datei.name), s.Datei.vRefNum, s.Datei.parID)) {
        PreviewMovieSlot(b, slot);
        return;
    }
    Bigpreviewthreadrec* record = b->Bigpreviewthread;
    if (!record) return;
    // The box size is stored before a request can be made, so the task finds the current limits.
    // The values belong to the record as a whole, not to one file.
    record->Maxbreite.store(std::max<SInt32>(1, s.Box.right - s.Box.left));
    record->Maxhoehe.store(std::max<SInt32>(1, s.Box.bottom - s.Box.top));
    const SInt32 n = record->Anzahl.load(std::memory_order_acquire);
    bool wartet = false;
    for (SInt32 i = 0; i < n; ++i) {
        Bigpreviewitem& item = record->Eintraege[i];
        if (!pv::browser::Gleichedatei(item.Spec, s.Datei)) continue;
        // A request for this file is already listed, finished or not, so it is not made a second
        // time below.
        wartet = true;
        // The acquire load comes before the image pointer is read, so whatever the task wrote
        // before its release store of Fertig is visible here.
        if (!item.Fertig.load(std::memory_order_acquire)) continue;
        // Swapping in null hands the image over exactly once, even if something else reaches for
        // the same entry. A null result means there is nothing to take, and the search goes on.
        Bildrec* bild = item.Bild.exchange(nullptr, std::memory_order_acq_rel);
        if (bild) return Bpreviewslotbilduebernehmen(b, slot, bild);
    }
    if (!wartet) Askforpreviewcreation(b, s.Datei);
}

// Brings the slots in line with the selection and draws them. It erases the pane, matches the
// selected files to slots in list order, releases slots that no longer fit, then fills the empty
// ones and draws the others. A call during its own drawing returns at once. The current port
// afterwards is the browser window, whatever it was before.
void Redrawbpreview(Browserrec* b) {
    if (!b || b->Zeichnetbpreview || !b->Browserfenster) return;
    // With neither a pane nor a separate window nothing can be shown, so the images are released
    // instead of being held in memory.
    if (!b->Previewfenster && b->Previewbreite == 0) {
        Browserdelgworlds(b);
        return;
    }
    WindowRef fenster = PreviewPort(b);
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(fenster);
    Rect bereich = PreviewPane(b);
    bereich.right = SInt16(bereich.right - PreviewBarWidth(b));
    Rect streifen{};
    Previewscrollrectholen(b, streifen);
    Browserpreviewhintergrundundtextfarbesetzen();
    Browserpreviewhintergrunderaserect(bereich);
    if (!EmptyRect(&streifen)) Browserpreviewhintergrunderaserect(streifen);
    InsetRect(&bereich, 1, 1);
    SInt32 n = 0;
    Browsergetselectcount(b, n);
    // The preference is held between 1 and the number of slots: a setting of 0 still shows one
    // file, and a very large one cannot run past the slot array.
    const SInt32 hoechstens = std::min<SInt32>(kBpreviewslots, std::max<SInt32>(1, PreviewPrefs().Browsermaximumpreviews));
    if (n == 0 || n > hoechstens) {
        Browserdelgworlds(b);
        if (n > 0) {
            Str255 text;
            Stringholen(kZuvieleVorschauen, text);
            // How many are selected and how many the preview shows (the
            // preferences set the limit).
            std::string t = text.str();
            // Drops the program string's full stop so the counts can follow, as in "...: 12
            // selected, at most 4 shown".
            if (!t.empty() && t.back() == '.') t.pop_back();
            t += ": " + std::to_string(n) + " selected, at most " + std::to_string(hoechstens) +
                 " shown (Preferences, browser windows).";
            Printstrcentered(Str255(t.substr(0, 255)), bereich);
        }
        Browserhintergrundundtextfarbesetzen();
        SetPortWindowPort(b->Browserfenster);
        (void)alt;
        return;
    }
    const std::vector<Rect> boxen = pv::browser::Bpreviewboxen(bereich, n);
    SInt32 k = 0;
    for (Browserdateirec* e = b->Dateieintraege; e && k < n; e = e->Naechster) {
        if (!e->Markiert) continue;
        FSSpec spec{};
        // A single selected folder, application or unresolved alias empties the whole preview,
        // including the files selected beside it.
        if (!PreviewEntryFile(*e, spec)) {
            Browserdelgworlds(b);
            Browserhintergrundundtextfarbesetzen();
            SetPortWindowPort(b->Browserfenster);
            return;
        }
        Bpreviewslot& s = b->Bpreviewslots[k];
        // A slot keeps its image only if the same file falls into the same slot again. With A and
        // B selected, deselecting A moves B from slot 1 to slot 0; A's image there is released and
        // B is fetched anew.
        if ((s.Bild || !s.Textzeilen.empty()) && !pv::browser::Gleichedatei(s.Datei, spec)) Browserdelgworld(b, k);
        s.Datei = spec;
        s.Etikett = e->Etikett;
        s.Bewertung = e->Bewertung;
        s.Box = boxen[std::size_t(k)];
        ++k;
    }
    // Slots left over from a larger selection: going from four files to two releases slots 2 and
    // 3.
    for (SInt32 i = k; i < b->Bigpreviewanzahl; ++i) Browserdelgworld(b, i);
    // Set before the filling below, because Bpreviewslotfuellen can lead to Redrawpreviewscroll,
    // which draws as many columns as this count says.
    b->Bigpreviewanzahl = n;
    for (SInt32 i = 0; i < n; ++i) {
        if (!b->Bpreviewslots[i].Bild) {
            // Plain true and false suffice here, since the function has already returned if the
            // flag was set on entry.
            b->Zeichnetbpreview = true;
            Bpreviewslotfuellen(b, i);
            b->Zeichnetbpreview = false;
        } else {
            Bpreviewslotzeichnen(b, fenster, i);
        }
    }
    b->Previewneuzeichnen = false;
    Browserhintergrundundtextfarbesetzen();
    SetPortWindowPort(b->Browserfenster);
}

// Gives the strip's rectangle in the coordinates of the window that holds the preview, or an empty
// one when there is no strip; callers test for that with EmptyRect. Previewstreifenhoehe must be
// current, as Previewscrollergaenzen leaves it.
void Previewscrollrectholen(Browserrec* b, Rect& r) {
    r = Rect{};
    if (!b || b->Previewstreifenhoehe <= 0) return;
    if (b->Previewfenster) {
        GetWindowPortBounds(b->Previewfenster, &r);
        r.top = SInt16(r.bottom - b->Previewstreifenhoehe + 1);
        return;
    }
    if (b->Previewbreite <= 0 || !b->Browserfenster) return;
    Rect port{};
    GetWindowPortBounds(b->Browserfenster, &port);
    r.right = port.right;
    r.left = SInt16(port.right + Browsermoveoff() - b->Previewbreite + 1);
    // Status lines of 15 pixels and the drop area lie below the strip. With a port bottom of 600,
    // one status line, no drop area and a strip height of 190, the bottom is 585 and the top 396.
    r.bottom = SInt16(port.bottom - 15 * b->Statuszeilen - b->Drophoehe);
    r.top = SInt16(r.bottom - b->Previewstreifenhoehe + 1);
}

// Recomputes the strip's height and replaces its scroll bar. Needed after each change of the
// pane's size or of the window it lies in, because the control is bound to one window and one
// position.
void Previewscrollergaenzen(Browserrec* b) {
    if (!b || !b->Browserfenster) return;
    Rect pane{};
    if (b->Previewfenster) {
        GetWindowPortBounds(b->Previewfenster, &pane);
    } else if (b->Previewbreite > 0) {
        Rect port{};
        GetWindowPortBounds(b->Browserfenster, &port);
        pane = PreviewBox(b->Toolbarhoehe, port.right + Browsermoveoff() - b->Previewbreite + 1, port.bottom - 15 * b->Statuszeilen - b->Drophoehe,
                          port.right);
    }
    if (b->Zeigepreviewtext) {
        const SInt32 hoehe = pane.bottom - pane.top, gespeichert = PreviewPrefs().Browserpreviewlastscrollsize;
        // The saved height is used only up to a third of the pane. In a pane 600 high a saved 150
        // is kept, while 250 or 0 gives 200. This must precede the call that computes the strip's
        // rectangle from the height.
        b->Previewstreifenhoehe = gespeichert != 0 && gespeichert <= hoehe / 3 ? gespeichert : std::max<SInt32>(0, hoehe / 3);
    }
    Rect streifen{};
    Previewscrollrectholen(b, streifen);
    // The old bar goes before the tests below, so none remains when there is no longer a strip.
    if (b->Previewstreifenscrollbar) {
        DisposeControl(b->Previewstreifenscrollbar);
        b->Previewstreifenscrollbar = nullptr;
    }
    if (b->Previewstreifenhoehe == 0 || EmptyRect(&streifen) || !b->Zeigepreviewtext) return;
    const SInt32 breite = PreviewBarWidth(b);
    const Rect bar = PreviewBox(streifen.top - 1, streifen.right - breite, streifen.bottom + 1, streifen.right + 1);
    // Created with a range of 0, thus with nothing to scroll. Dobrowsertexteausgeben sets the real
    // range once the lines and the font are known.
    b->Previewstreifenscrollbar =
        NewControl(PreviewPort(b), &bar, Str255(), true, 0, 0, 0, kControlScrollBarLiveProc, 0);
}

// Draws the dividing line, the columns and the scroll bar, then restores the caller's port. The
// bar comes last because drawing the columns sets its range and value.
void Redrawpreviewscroll(Browserrec* b) {
    if (!b || !b->Browserfenster) return;
    Rect streifen{};
    Previewscrollrectholen(b, streifen);
    if (EmptyRect(&streifen)) return;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(PreviewPort(b));
    Setlinecolor();
    MoveTo(streifen.left, streifen.top);
    LineTo(streifen.right, streifen.top);
    ForeColor(blackColor);
    for (SInt32 k = 0; k < b->Bigpreviewanzahl; ++k) Dobrowsertexteausgeben(b, k);
    if (b->Previewstreifenscrollbar) Draw1Control(b->Previewstreifenscrollbar);
    SetPort(alt);
}

// Draws one slot's column and adjusts the common scroll bar. The font is set before the row height
// is measured, as range and drawing both depend on it.
void Dobrowsertexteausgeben(Browserrec* b, SInt32 slot) {
    if (!b || slot < 0 || slot >= kBpreviewslots) return;
    Rect streifen{};
    Previewscrollrectholen(b, streifen);
    if (EmptyRect(&streifen)) return;
    Systemfontsetzen();
    TextSize(SInt16(std::max<SInt32>(6, PreviewPrefs().Browserthumbfontsize)));
    FontInfo fi{};
    GetFontInfo(&fi);
    const SInt32 zeile = std::max<SInt32>(1, fi.ascent + fi.descent);
    const SInt32 m = (streifen.bottom - streifen.top) / zeile;
    SInt32 laengste = 0;
    // One bar scrolls the columns together, so its range follows the longest list; shorter columns
    // run empty towards the end.
    for (SInt32 k = 0; k < b->Bigpreviewanzahl; ++k)
        laengste = std::max<SInt32>(laengste, SInt32(b->Bpreviewslots[k].Textzeilen.size()));
    SInt32 erste = 0;
    if (ControlRef bar = b->Previewstreifenscrollbar) {
        if (m < laengste) {
            // With rows of 15 in a strip 120 high, m is 8; a longest list of 30 lines gives a
            // maximum of 22, at which the last line is just in view.
            SetControl32BitMaximum(bar, laengste - m);
            // Pulls the position back when the lists got shorter: at 22, with the longest list now
            // 20 lines and 8 rows, it becomes 12.
            SetControl32BitValue(bar, std::min<SInt32>(GetControl32BitValue(bar), laengste - m));
            SetControlViewSize(bar, m);
        } else {
            SetControl32BitValue(bar, 0);
            SetControl32BitMaximum(bar, 0);
        }
        erste = GetControl32BitValue(bar);
    }
    PreviewColumn(b, slot, streifen, m, erste);
    TextFont(0);
    TextSize(12);
}

void Browserexifscrollen(Browserrec* b, SInt32 delta) {
    if (!b || !b->Previewstreifenscrollbar) return;
    const SInt32 neu = GetControl32BitValue(b->Previewstreifenscrollbar) + delta;
    // A step beyond either end is ignored as a whole and not shortened: at 20 of 22 a delta of 5
    // leaves the text where it is.
    if (neu < 0 || neu > GetControl32BitMaximum(b->Previewstreifenscrollbar)) return;
    SetControl32BitValue(b->Previewstreifenscrollbar, neu);
    Redrawpreviewscroll(b);
}

// Switches the text strip on or off. The flag must be 0 or 1 for the subtraction to toggle it. The
// strip's height is settled before the redraw, because the room for the boxes depends on it, and
// the slots are released since their images were made for the old box size.
void Browserpreviewtexteinaus(Browserrec* b) {
    if (!b) return;
    b->Zeigepreviewtext = 1 - b->Zeigepreviewtext;
    Browserdelgworlds(b);
    if (b->Zeigepreviewtext) {
        Previewscrollergaenzen(b);
    } else {
        if (b->Previewstreifenscrollbar) DisposeControl(b->Previewstreifenscrollbar);
        b->Previewstreifenscrollbar = nullptr;
        b->Previewstreifenhoehe = 0;
    }
    if (b->Browserfenster) Invalfenster(b->Browserfenster);
    Redrawbpreview(b);
    Redrawpreviewscroll(b);
}

namespace pv::browser {

// Turns a mouse movement into the image position to show. The marking is moved but kept inside
// `grenz`, then scaled up to the image. With limits 0 to 200, an image 4000 wide and a marking 50
// wide at 30, a dx of 40 gives 70 and so 1400; a dx of 500 stops at 150 and gives 3000.
Point Verschiebungsziel(const Rect& grenz, SInt32 breite, SInt32 hoehe, const Rect& markierung, SInt32 dx, SInt32 dy) {
    const SInt32 gw = std::max<SInt32>(1, grenz.right - grenz.left), gh = std::max<SInt32>(1, grenz.bottom - grenz.top);
    const SInt32 mw = markierung.right - markierung.left, mh = markierung.bottom - markierung.top;
    // The inner maximum keeps the upper bound from falling below the lower one when the marking is
    // wider than its limits, which std::clamp does not allow.
    const SInt32 links = std::clamp<SInt32>(markierung.left + dx, grenz.left, std::max<SInt32>(grenz.left, grenz.right - mw));
    const SInt32 oben = std::clamp<SInt32>(markierung.top + dy, grenz.top, std::max<SInt32>(grenz.top, grenz.bottom - mh));
    // The product is formed in 64 bits before the division. Point takes the vertical value first.
    return Point{SInt16(SInt64(oben - grenz.top) * hoehe / gh), SInt16(SInt64(links - grenz.left) * breite / gw)};
}

}  // namespace pv::browser

namespace {

// Pans the 100-percent views: the marking frame of the clicked slot follows
// the mouse inside its image, and every shown image of the same size shows
// the same part; the place is kept in "display last zoom x" and "y".
void Bpreviewsyncverschieben(Browserrec* b, SInt32 slot, Point start) {
    Bpreviewslot& s = b->Bpreviewslots[slot];
    if (!s.Bild) return;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(s.Bild, &breite, &hoehe);
    // Copies, not references: the offset is measured from the first click, so the starting frame
    // must stay fixed while redrawing may change the slot's rectangles.
    const Rect markierung = s.Bildrect, grenz = s.Grenzrect;
    WindowRef fenster = PreviewPort(b);
    Point zuletzt = start;
    Mausformsetzen(kHandcursor);
    while (StillDown()) {
        Point m{};
        GetMouse(&m);
        if (m.h == zuletzt.h && m.v == zuletzt.v) {
            EventRecord e{};
            // Without movement the loop waits up to a tick for an event instead of spinning and
            // redrawing the same place.
            WaitNextEvent(mUpMask, &e, 1, nullptr);
            continue;
        }
        zuletzt = m;
        const Point ziel = pv::browser::Verschiebungsziel(grenz, breite, hoehe, markierung, m.h - start.h, m.v - start.v);
        // The place is stored before the drawing, because Bpreviewslotzeichnen is given just the
        // slot and no position.
        PreviewPrefs().Displaylastzoomx = ziel.h;
        PreviewPrefs().Displaylastzoomy = ziel.v;
        for (SInt32 k = 0; k < b->Bigpreviewanzahl; ++k) {
            SInt32 w = 0, h = 0;
            if (b->Bpreviewslots[k].Bild) PrvGetGWorldSize(b->Bpreviewslots[k].Bild, &w, &h);
            // A slot without an image has size 0 by 0 here and so is passed over, as are images of
            // another size.
            if (w == breite && h == hoehe) Bpreviewslotzeichnen(b, fenster, k);
        }
        PrvFlushWindow(fenster);
    }
    Mausformsetzen(0);
}

}  // namespace

// Handles a click in the preview, trying in turn: panning by the marking frame, the two switch
// boxes on an image, and a double click that opens the file. `behandelt` reports whether the click
// was used, and `punkt` becomes the second click's place if one followed. The port must be the
// preview's window.
void Klickinbpreview(Browserrec* b, Point& punkt, bool& behandelt, UInt32 klickzeit, const Rect& bereich) {
    behandelt = false;
    if (!b) return;
    for (SInt32 k = 0; k < b->Bigpreviewanzahl && !behandelt; ++k) {
        const Bpreviewslot& s = b->Bpreviewslots[k];
        if (PtInRect(punkt, &s.Bildrect)) {
            Bpreviewsyncverschieben(b, k, punkt);
            behandelt = true;
            break;
        }
        const bool hundert = PtInRect(punkt, &s.Hundertbox), histogramm = PtInRect(punkt, &s.Histogrammbox);
        if (!hundert && !histogramm) continue;
        Notealrtausfuehren(kVorschauschalterNotiz, Str255(), 4);
        // Both codes are the "off" ones, so a click on either box hides that display. The call
        // releases the slots and redraws, so `s` must not be relied on afterwards; the loop ends
        // through `behandelt`.
        Browservorschauschaltersetzen(b, hundert ? 164 : 162);
        behandelt = true;
    }
    if (behandelt) return;
    SInt32 n = 0;
    Browsergetselectcount(b, n);
    // A double click opens the file only with exactly one selected.
    if (n != 1) return;
    const UInt32 interval = GetDblTime(), vergangen = TickCount() - klickzeit;
    // Waits for the rest of the double-click time, counted from the first click: with an interval
    // of 30 ticks and 10 already gone, 20 more. After that a second click would be in the queue.
    if (vergangen < interval) PrvDelay(interval - vergangen, interval);
    EventRecord naechstes{};
    // EventAvail leaves the event in the queue. It is taken out further down only if it lies in
    // the area, so a click elsewhere remains for the normal event handling.
    if (!EventAvail(mDownMask, &naechstes)) return;
    GlobalToLocal(&naechstes.where);
    if (!PtInRect(naechstes.where, &bereich)) return;
    punkt = naechstes.where;
    GetNextEvent(mDownMask, &naechstes);
    Browserauswahloeffnen(b, false);
    behandelt = true;
}

void Klickinsubbrowser(Browserrec* b, Point wo, WindowRef fenster, const EventRecord& event) {
    if (!b || !b->Previewfenster) return;
    SetPortWindowPort(b->Previewfenster);
    Rect streifen{};
    Previewscrollrectholen(b, streifen);
    // Five pixels either side of the strip's top edge count as the divider. This is tested first,
    // because the lower half of that band also lies inside the strip.
    if (!EmptyRect(&streifen) && wo.v >= streifen.top - 5 && wo.v <= streifen.top + 5) {
        Previewtextteilerziehen(b, wo);
        return;
    }
    if (PtInRect(wo, &streifen)) {
        ControlRef control = nullptr;
        if (FindControl(wo, b->Previewfenster, &control) && control == b->Previewstreifenscrollbar) {
            SetControlReference(control, SRefCon(intptr_t(GetControl32BitValue(control))));
            HandleControlClick(control, wo, event.modifiers, nullptr);
            Redrawpreviewscroll(b);
        }
        // A click in the strip beside the bar ends here, so it does not reach the preview's
        // handling.
        return;
    }
    Rect inhalt{};
    GetWindowPortBounds(b->Previewfenster, &inhalt);
    bool behandelt = false;
    Klickinbpreview(b, wo, behandelt, event.when, inhalt);
    (void)fenster;
}

// Opens the separate preview window at full screen, or switches an existing one between full
// screen and slightly smaller. A window of some other size goes to full screen first.
void Previewwindowfullnormal(Browserrec* b) {
    if (!b || !b->Browserfenster) return;
    const Rect schirm = PreviewScreen();
    if (EmptyRect(&schirm)) return;
    Rect ziel = schirm;
    if (!b->Previewfenster) {
        // Disposed of while the pane still exists, since Previewscrollergaenzen makes a new bar in
        // the separate window.
        if (b->Previewstreifenscrollbar) DisposeControl(b->Previewstreifenscrollbar);
        b->Previewstreifenscrollbar = nullptr;
        if (b->Previewbreite > 0) {
            b->Previewbreite = 0;
            PreviewPrefs().Browserwidth3 = 0;
            Browserbreiteanpassen(b);
        }
        Browsersuboeffnen(b);
        if (!b->Previewfenster) return;
        Previewscrollergaenzen(b);
        Invalfenster(b->Previewfenster);
    } else {
        Rect inhalt{};
        GetWindowPortBounds(b->Previewfenster, &inhalt);
        Point oben{inhalt.top, inhalt.left};
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortWindowPort(b->Previewfenster);
        // LocalToGlobal works with the current port, so the preview window is made current for the
        // conversion and the old port is restored afterwards.
        LocalToGlobal(&oben);
        SetPort(alt);
        const Rect global{oben.v, oben.h, SInt16(oben.v + inhalt.bottom - inhalt.top),
                          SInt16(oben.h + inhalt.right - inhalt.left)};
        // Already at full screen: shrink by 4 on each side and 16 more at the top. A screen of
        // 1600 by 1000 at the origin gives left 4, top 20, right 1596, bottom 996.
        if (EqualRect(&global, &schirm)) {
            InsetRect(&ziel, 4, 4);
            ziel.top = SInt16(ziel.top + 16);
        }
    }
    MoveWindow(b->Previewfenster, ziel.left, ziel.top, false);
    Prvsizewindow(b->Previewfenster, ziel.right - ziel.left, ziel.bottom - ziel.top, true);
    // The images were made for the old box sizes, so they are released and fetched again at the
    // next redraw. The scroll bar is rebuilt after the resize, as it takes its place from the
    // window's bounds.
    Browserdelgworlds(b);
    Previewscrollergaenzen(b);
    Invalfenster(b->Previewfenster);
}

// Switches the histogram (161 on, 162 off) or the 100-percent view (163 on, 164 off), both for
// this browser and in the preferences. Other codes change nothing.
void Browservorschauschaltersetzen(Browserrec* b, SInt16 code) {
    if (!b) return;
    Parameterrec& p = PreviewPrefs();
    switch (code) {
        case 161:
        case 162:
            b->Zeigehistogramm = code == 161;
            p.Browsershowhistogramm = code == 161 ? 1 : 0;
            break;
        case 163:
        case 164:
            b->Zeige100prozent = code == 163;
            p.Browsershow100percentpreview = code == 163 ? 1 : 0;
            break;
        default: return;
    }
    // A redraw alone would not do: the histograms are computed when a picture is taken into its
    // slot, so the slots have to be emptied and filled again.
    Browserdelgworlds(b);
    Redrawbpreview(b);
}

bool Browservorschauaktiv(Browserrec* b) { return b && (b->Previewbreite > 0 || b->Previewfenster); }

// Steps through three states: no preview, the pane at a width of 300, the separate window, and
// back to none. The scroll bar goes first, while the window that holds it still exists.
void Browserpreviewumschalten(Browserrec* b) {
    if (!b || !b->Browserfenster) return;
    if (b->Previewstreifenscrollbar) DisposeControl(b->Previewstreifenscrollbar);
    b->Previewstreifenscrollbar = nullptr;
    auto breite = [&](SInt32 w) {
        // Skips the layout work when the width does not change. Otherwise the columns are laid out
        // before the scroll bar is rebuilt, since its place follows from the new width.
        if (b->Previewbreite == w) return;
        b->Previewbreite = w;
        PreviewPrefs().Browserwidth3 = w;
        Browserbreiteanpassen(b);
        Previewscrollergaenzen(b);
        Redrawpreviewscroll(b);
    };
    Browserdelgworlds(b);
    if (b->Previewfenster) {
        Browserpreviewfensterloeschen(b);
        breite(0);
    } else if (b->Previewbreite != 0) {
        // The pane is closed before the separate window opens, so the preview is not shown in both
        // places.
        breite(0);
        Browsersuboeffnen(b);
        Previewscrollergaenzen(b);
        if (b->Previewfenster) Invalfenster(b->Previewfenster);
    } else {
        Browserpreviewfensterloeschen(b);
        breite(300);
    }
    Invalfenster(b->Browserfenster);
    Browserzeileausgeben(b);
}
