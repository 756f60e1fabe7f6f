// Layout documents (type 'Layo'): the version (512; 256 for the older form,
// read only), the frame and text-visible flags, the 12 bytes of text
// formatting, the number of placed images and one block per placed image:
// its frame, its name, row length, depth, width and height, the colour table
// at depths up to 8, the offset of the end of its rows and the rows packed
// one by one with PackBits. The writer stores every integer little-endian;
// the reader takes a file in either byte order.
#include "fileio/LayoutDocuments.h"

#include "fileio/Save.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>
#include <string>
#include <vector>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "fileio/SaveDialog.h"
#include "foundation/Alerts.h"
#include "foundation/AskSave.h"
#include "foundation/FileHelpers.h"
#include "foundation/Messages.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/PackBits.h"
#include "platform/bytes/ByteReader.h"
#include "platform/corefoundation/CFString.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/PascalStrings.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/LayoutWindow.h"
#include "windows/NewImage.h"
#include "records/WindowRecords.h"
#include "windows/WindowTitles.h"

namespace {

// Neither version number reads as the other when its bytes are swapped: 512 becomes 2 and 256
// becomes 1. LayoutDocumentParse relies on this to find the byte order.
constexpr SInt16 kVersion = 512;
constexpr SInt16 kOldVersion = 256;
constexpr OSType kLayoutType = FourCC("Layo");
constexpr OSType kLayoutCreator = FourCC("PXVN");
constexpr SInt16 kUnreadableMessage = 8;    // list 400: the file is no layout this version reads
constexpr SInt16 kLayoutFormatString = 140;  // program string: the format name of a placed image
constexpr SInt16 kLayoutSaveKind = 2;        // save dialog kind of a layout document

// Null gives null. The pointer is fetched from the handle again at each use rather than kept,
// since a handle's block may move.
Layoutbildrec* LayoutDocumentsBlock(Handle h) { return h ? reinterpret_cast<Layoutbildrec*>(*h) : nullptr; }

// Collects the document in memory, low byte first. Because it holds the document from its first
// byte, bytes.size() is also the current file offset.
class Writer {
public:
    void u8(UInt8 v) { bytes.push_back(v); }
    void u16(UInt16 v) {
        u8(UInt8(v));
        u8(UInt8(v >> 8));
    }
    void u32(UInt32 v) {
        u16(UInt16(v));
        u16(UInt16(v >> 16));
    }
    // Overwrites four bytes that were appended earlier, so at + 3 must lie inside `bytes`; nothing
    // is added.
    void put32At(std::size_t at, UInt32 v) {
        for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = UInt8(v >> (8 * i));
    }
    void raw(const UInt8* p, std::size_t n) { bytes.insert(bytes.end(), p, p + n); }
    std::vector<UInt8> bytes;
};

// PackBits of one row: literal runs of up to 128 bytes, repeats of 2 to 128.
void PackRow(const UInt8* row, SInt32 n, Writer& out) {
    SInt32 i = 0;
    while (i < n) {
        // The bytes 5 5 5 7 8 8 9 become 254 5 (three fives), then 3 7 8 8 9 (four literals). The
        // pair of eights stays in the literal because a run of its own would save nothing.
        SInt32 run = 1;
        while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
        if (run >= 2) {
            // Runs of 2 to 128 give the headers 255 down to 129. Header 128 is therefore never
            // written.
            out.u8(UInt8(257 - run));
            out.u8(row[i]);
            i += run;
            continue;
        }
        SInt32 start = i, len = 0;
        while (i < n && len < 128) {
            // Ends the literal where three equal bytes begin, or two at the end of the row. It
            // cannot fire on the first pass, as the run test has just found the next byte
            // different, so len is at least 1 and the header below cannot go under 0.
            if (i + 1 < n && row[i + 1] == row[i] && (i + 2 >= n || row[i + 2] == row[i])) break;
            ++i;
            ++len;
        }
        out.u8(UInt8(len - 1));
        out.raw(row + start, std::size_t(len));
    }
}

// The placed image's block; false when its pixels cannot be read.
bool WriteImage(const Layoutbildrec& platziert, Writer& w) {
    Bildrec* bild = platziert.Bild;
    if (!bild || !bild->Bildgworld) return false;
    GWorldPtr gw = bild->Bildgworld;
    const SInt16 tiefe = PrvGetPixelDepth(gw);
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(gw, &breite, &hoehe);
    const SInt32 zeilenlaenge = PrvGetRowBytes(gw);
    // The reader takes width and height as signed 16-bit numbers, so anything larger could not be
    // read back.
    if (breite < 1 || hoehe < 1 || breite > 32767 || hoehe > 32767 || zeilenlaenge > 32767) return false;
    w.u16(UInt16(platziert.Rahmen.top));
    w.u16(UInt16(platziert.Rahmen.left));
    w.u16(UInt16(platziert.Rahmen.bottom));
    w.u16(UInt16(platziert.Rahmen.right));
    // The name takes a fixed 256 bytes: a length byte, the characters and zeros to the end.
    // ReadImage skips the same 256 whatever the length.
    UInt8 name[256] = {};
    const Str63& kurz = bild->Dateispec.name;
    name[0] = UInt8(kurz.view().size());
    std::memcpy(name + 1, kurz.view().data(), name[0]);
    w.raw(name, sizeof name);
    w.u16(UInt16(zeilenlaenge));
    w.u16(UInt16(tiefe));
    w.u16(UInt16(breite));
    w.u16(UInt16(hoehe));
    // Two to the power of the depth gives the number of entries: 2 at depth 1, 256 at depth 8.
    // Deeper images have no table, and the reader applies the same test.
    if (tiefe <= 8)
        for (SInt32 i = 0; i < (1 << tiefe); ++i) {
            w.u16(bild->Bildpalette[i].red);
            w.u16(bild->Bildpalette[i].green);
            w.u16(bild->Bildpalette[i].blue);
        }
    // The end of the rows is known once they are packed, so four zero bytes hold its place and
    // put32At fills them in. The value is an offset from the start of the document, not a length.
    const std::size_t platzhalter = w.bytes.size();
    w.u32(0);
    // The lock state is put back as it was found, so a caller that holds the pixels locked keeps
    // them locked.
    const bool warGesperrt = PrvIsGWorldLocked(gw) != 0;
    if (!warGesperrt) PrvLockGWorld(gw);
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    for (SInt32 y = 0; basis && y < hoehe; ++y) PackRow(basis + std::size_t(y) * std::size_t(zeilenlaenge), zeilenlaenge, w);
    if (!warGesperrt) PrvUnlockGWorld(gw);
    // Tested after the unlocking, so that this failure too leaves the lock state as it was. The
    // half-written block stays in `w`, and the caller has to discard it.
    if (!basis) return false;
    w.put32At(platzhalter, UInt32(w.bytes.size()));
    return true;
}

bool NameInLayout(const Layoutrec* l, const Str255& name) {
    // Bilderkopf is a list head without an image of its own, so the walk starts at its successor.
    for (Handle h = l && l->Bilderkopf ? LayoutDocumentsBlock(l->Bilderkopf)->Naechstes : nullptr; h; h = LayoutDocumentsBlock(h)->Naechstes)
        if (LayoutDocumentsBlock(h)->Bild && Str255(LayoutDocumentsBlock(h)->Bild->Dateispec.name) == name) return true;
    return false;
}

// Whether an image window, a placed image of any layout or one of the layout
// being read shows this name.
bool NameInUse(const Str255& name, const Layoutrec* reading) {
    // The layout being read is checked by itself because Layoutladen reads into a local record
    // that is not in the global list.
    if (NameInLayout(reading, name)) return true;
    for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes)
        if (Str255(b->Dateispec.name) == name) return true;
    for (Layoutrec* l = G_anflayoutptr ? G_anflayoutptr->Naechstes : nullptr; l; l = l->Naechstes)
        if (NameInLayout(l, name)) return true;
    return false;
}

// A name in use gets a number from 2 upwards: "Foto" becomes "Foto2", then "Foto3". Cutting to 58
// characters leaves room for four digits, 62 in all, within the 63 that Dateispec.name holds. If
// all numbers up to 9999 are taken, the name comes back unchanged.
Str255 UniqueName(const Str255& name, const Layoutrec* reading) {
    if (!NameInUse(name, reading)) return name;
    for (int n = 2; n < 10000; ++n) {
        std::string text(name.view().substr(0, 58));
        text += std::to_string(n);
        const Str255 candidate(text);
        if (!NameInUse(candidate, reading)) return candidate;
    }
    return name;
}

// Reads one placed image into `layout`; false stops the reading.
bool ReadImage(pv::bytes::ByteReader& r, Layoutrec* layout, SInt16 version, SInt32 alteSkalierung) {
    Rect rahmen;
    rahmen.top = r.s16();
    rahmen.left = r.s16();
    rahmen.bottom = r.s16();
    rahmen.right = r.s16();
    if (version == kOldVersion) {
        // Older documents state frames at their own scale. With a stored scale of 100 and a layout
        // scale of 50, f is 0.5 and 15 becomes 8: 7.5 is rounded away from zero. The clamp comes
        // before the cast because a double outside the SInt16 range has no defined conversion.
        if (alteSkalierung > 0 && layout->Skalierung != alteSkalierung) {
            const double f = double(layout->Skalierung) / double(alteSkalierung);
            auto s = [f](SInt16 v) { return SInt16(std::clamp<double>(v * f + (v < 0 ? -0.5 : 0.5), -32768, 32767)); };
            rahmen = Rect{s(rahmen.top), s(rahmen.left), s(rahmen.bottom), s(rahmen.right)};
        }
        r.skip(8);
    }
    const auto nameBytes = r.slice(r.position(), 256);
    r.skip(256);
    const SInt32 zeilenlaenge = r.u16();
    const SInt16 tiefe = r.s16();
    const SInt32 breite = r.s16(), hoehe = r.s16();
    // All fixed fields are checked together, before any record is made, so this return has nothing
    // to give back. The depth test also bounds the colour table loop below.
    if (!r.ok() || breite < 1 || hoehe < 1 || zeilenlaenge < 1 ||
        !(tiefe == 1 || tiefe == 2 || tiefe == 4 || tiefe == 8 || tiefe == 16 || tiefe == 32))
        return false;
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    if (!bild) return false;
    Initfuerneuesbild(bild);
    {
        const auto n = nameBytes.span();
        Str255 name;
        // The length byte comes from the file, so it is limited both to 63 and to the bytes that
        // really follow it.
        if (!n.empty()) name = Str255(std::string_view(reinterpret_cast<const char*>(n.data() + 1),
                                                       std::min<std::size_t>(std::min<std::size_t>(n[0], 63), n.size() - 1)));
        const Str255 eindeutig = UniqueName(name, layout);
        bild->Dateispec.name = Str63(eindeutig.view().substr(0, 63));
    }
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    if (tiefe <= 8)
        for (SInt32 i = 0; i < (1 << tiefe); ++i) {
            bild->Bildpalette[i].red = r.u16();
            bild->Bildpalette[i].green = r.u16();
            bild->Bildpalette[i].blue = r.u16();
        }
    const UInt32 ende = r.u32();
    const std::size_t erste = r.position();
    // The stated end must lie between the first row byte and the end of the document, as unpacking
    // and the later seek both use it. From here to Neuesbild, each early return first hands the
    // record to Fensterinhaltloeschen.
    if (!r.ok() || ende < erste || ende > r.size()) {
        Fensterinhaltloeschen(bild);
        return false;
    }
    bild->Bilddateigroesse = SInt32(ende - erste);
    Stringholen(kLayoutFormatString, bild->Formatname);
    if (const SInt32 status = Prvnewgworldandctab(&bild->Bildgworld, breite, hoehe, tiefe, bild->Bildpalette,
                                                   &bild->Bildfarbtabelle);
        status != 0 || !bild->Bildgworld) {
        // A status of 0 without a pixel buffer is reported as lack of memory, so the alert does
        // not show error 0.
        Systemalrtausfuehren(SInt16(status ? status : memFullErr), Str255(), 0);
        Fensterinhaltloeschen(bild);
        return false;
    }
    // A picture whose rows the format cannot state (more than 32,767 bytes)
    // is no picture of a layout document.
    const SInt32 eigenezeile = PrvGetRowBytes(bild->Bildgworld);
    if (eigenezeile > 32767) {
        Fensterinhaltloeschen(bild);
        return false;
    }
    // The rows: each unpacked from the stored row length, never past the
    // buffer's own row.
    PrvLockGWorld(bild->Bildgworld);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
    // Holds one row at the stored length, which may differ from the new buffer's row length. With
    // 104 stored and 112 in the buffer, 104 bytes are copied; the other way round, the 8 surplus
    // bytes are dropped.
    std::vector<UInt8> zeile(static_cast<std::size_t>(zeilenlaenge));
    const UInt8* quelle = r.span().data();
    SInt32 position = SInt32(erste);
    for (SInt32 y = 0; y < hoehe && basis; ++y) {
        SInt32 index = 0;
        // Cleared for each row, so that a row whose packed data ends early shows zeros and not the
        // rest of the row before it.
        std::fill(zeile.begin(), zeile.end(), 0);
        // position lives outside the loop because each row starts where the one before it ended,
        // while index starts again at 0. No row reads beyond `ende`.
        Pv_unpackbits(quelle, zeile.data(), zeilenlaenge, position, index, SInt32(ende));
        std::memcpy(basis + std::size_t(y) * std::size_t(eigenezeile), zeile.data(),
                    std::size_t(std::min(zeilenlaenge, eigenezeile)));
    }
    PrvUnlockGWorld(bild->Bildgworld);
    // The next block starts at the stated end, however many bytes the rows used.
    r.seek(ende);
    if (!Neuesbild(bild, false, bild->Bilddateigroesse, false, false, 0, 0, 1, false, false) || !bild) return false;
    if (!Layoutbildanhaengen(layout, bild, rahmen)) {
        Fensterinhaltloeschen(bild);
        return false;
    }
    return true;
}

}  // namespace

namespace pv::fileio::detail {

// The order of the fields here is the order in which LayoutDocumentParse reads them; a change to
// one needs the same change in the other. When `complete` comes back false, the returned bytes are
// a fragment and must not be written.
std::vector<UInt8> LayoutDocumentBytes(const Layoutrec& layout, const Parameterrec& p, bool& complete) {
    Writer w;
    w.u16(UInt16(kVersion));
    w.u16(p.Layoutframe == 1 ? 1 : 0);
    w.u16(p.Layouttextvisible == 1 ? 1 : 0);
    const Textrec& t = p.Layouttextformatting;
    w.u16(UInt16(t.font));
    w.u16(UInt16(t.size));
    w.u8(t.style);
    w.u8(t.reserved);
    w.u16(UInt16(t.lineHeight));  // the text colour: red, green, blue
    w.u16(UInt16(t.ascent));
    w.u16(UInt16(t.widthO));
    SInt32 anzahl = 0;
    for (Handle h = layout.Bilderkopf ? LayoutDocumentsBlock(layout.Bilderkopf)->Naechstes : nullptr; h; h = LayoutDocumentsBlock(h)->Naechstes)
        ++anzahl;
    w.u16(UInt16(anzahl));
    // The count is read back as a signed 16-bit number. With more images than that can state, no
    // block is written and the document counts as incomplete.
    complete = anzahl <= 32767;
    for (Handle h = layout.Bilderkopf ? LayoutDocumentsBlock(layout.Bilderkopf)->Naechstes : nullptr; h && complete;
         h = LayoutDocumentsBlock(h)->Naechstes)
        complete = WriteImage(*LayoutDocumentsBlock(h), w);
    return w.bytes;
}

}  // namespace pv::fileio::detail

void Layoutspeichern(Layoutrec* layout, FSSpec& file, bool saveAs, bool showProgress) {
    (void)showProgress;  // the whole document is composed in memory and written at once
    if (!layout || !G_origingParameterPtr) return;
    // Work is done on a copy, so `file` keeps its value when the dialog is cancelled or a later
    // step fails.
    FSSpec ziel = file;
    HFSUniStr255 unicodename{};
    SInt32 unicodeflag = 0;
    if (saveAs) {
        bool nurauswahl = false;
        if (!Dateinameeingeben(nullptr, ziel, unicodename, unicodeflag, kLayoutSaveKind, nurauswahl, nullptr, false))
            return;
        // A short form that another file has already is not written over.
        Langennamenutzen(ziel, unicodename, unicodeflag);
    }
    bool vollstaendig = false;
    const std::vector<UInt8> bytes =
        pv::fileio::detail::LayoutDocumentBytes(*layout, *G_origingParameterPtr, vollstaendig);
    if (!vollstaendig) {
        Systemalrtausfuehren(ioErr, Str255(ConstStringPtr(ziel.name)), 0);
        return;
    }
    // The document is written under a hidden name beside its target and
    // replaces it only when complete.
    SInt16 ref = 0;
    if (!Dateianlegenundoeffnen(ziel, kLayoutCreator, kLayoutType, ref, false, 0)) return;
    const bool geschrieben = Blockschreiben(ref, SInt32(bytes.size()), bytes.data(), 0);
    // The file is closed first and the write result looked at second, so it is closed even after a
    // failed write. Both returns leave Geaendert set, which Aktlayoutwirklichschliessen depends
    // on.
    if (Dateischliessen(ref) != noErr || !geschrieben) return;
    if (saveAs && unicodeflag != 0) {
        FSSpec umbenannt = ziel;
        // If the rename to the long name fails, the saved document keeps its short name and the
        // save still counts as done.
        if (PrvRenameUnicode(umbenannt, unicodename, 1) == noErr) ziel = umbenannt;
    }
    file = ziel;
    layout->Layoutspec = ziel;
    layout->Dateivorhanden = true;
    layout->Geaendert = false;
    if (layout->Layoutfenster && IsValidWindowPtr(layout->Layoutfenster)) Layouttitelsetzen(layout);
}

namespace pv::fileio::detail {

bool LayoutDocumentParse(std::span<const UInt8> bytes, Layoutrec& layout, Layoutkopf& kopf) {
    pv::bytes::ByteReader r(bytes.data(), bytes.size());
    SInt16 version = r.s16be();
    // A little-endian document of version 512 starts with the bytes 0 and 2, which read as 2 here.
    // The reader is then switched over and set back to the start, so the version is read again in
    // the right order.
    if (version != kVersion && version != kOldVersion) {
        r.setLittleEndian(true);
        r.seek(0);
        version = r.s16();
    }
    if (!r.ok() || (version != kVersion && version != kOldVersion)) return false;
    SInt32 alteSkalierung = 0;
    if (version == kOldVersion) {
        alteSkalierung = r.s16();
        r.skip(10);
    }
    kopf.rahmen = r.s16() == 1;
    kopf.textsichtbar = r.s16() == 1;
    Textrec& t = kopf.textformat;
    t.font = r.s16();
    t.size = r.s16();
    t.style = r.u8();
    t.reserved = r.u8();
    t.lineHeight = r.s16();
    t.ascent = r.s16();
    t.widthO = r.s16();
    const SInt32 anzahl = r.s16();
    if (!r.ok() || anzahl < 0) return false;
    kopf.anzahl = anzahl;
    // An image that cannot be made ends the loop but not the success: the images before it stay in
    // the layout. kopf.anzahl may thus be larger than the number of images appended.
    for (SInt32 i = 0; i < anzahl && ReadImage(r, &layout, version, alteSkalierung); ++i) {
    }
    return true;
}

}  // namespace pv::fileio::detail

void Layoutladen(const FSSpec& datei) {
    Ptr daten = nullptr;
    SInt32 laenge = 0;
    if (PrvReadFileData(datei, daten, laenge) != noErr || !daten) {
        if (daten) DisposePtr(daten);
        return;
    }
    // The placed images are read into a record of their own first and handed
    // to the layout window once it is made.
    Layoutrec gelesen;
    pv::fileio::detail::Layoutkopf kopf;
    const bool lesbar = pv::fileio::detail::LayoutDocumentParse(
        std::span<const UInt8>(reinterpret_cast<const UInt8*>(daten), std::size_t(laenge)), gelesen, kopf);
    // The rows have been unpacked into the images' own buffers, so the file's bytes are no longer
    // needed.
    DisposePtr(daten);
    if (!lesbar) {
        Layoutfreigeben(&gelesen);
        ALRTOK(kUnreadableMessage, Str255(ConstStringPtr(datei.name)), Str255(), 0);
        return;
    }
    // These are settings of the whole program, not of one layout. They are set before the window
    // is made and keep the document's values even if making it fails.
    if (G_origingParameterPtr) {
        G_origingParameterPtr->Layoutframe = kopf.rahmen ? 1 : 0;
        G_origingParameterPtr->Layouttextvisible = kopf.textsichtbar ? 1 : 0;
        G_origingParameterPtr->Layouttextformatting = kopf.textformat;
    }
    Layoutrec* layout = nullptr;
    if (!Neueslayoutfenster(datei, layout, true) || !layout) {
        Layoutfreigeben(&gelesen);
        return;
    }
    layout->Dateivorhanden = true;
    // After the swap the window's layout owns the images read, and `gelesen` holds the new
    // layout's former list for Layoutfreigeben to release. With a plain assignment that former
    // list would be lost and the images released under the window.
    std::swap(layout->Bilderkopf, gelesen.Bilderkopf);
    Layoutfreigeben(&gelesen);
    if (layout->Layoutfenster && IsValidWindowPtr(layout->Layoutfenster)) {
        Rect alles;
        GetWindowPortBounds(layout->Layoutfenster, &alles);
        // The images arrived after the window was made, so its whole content has to be drawn
        // again.
        InvalWindowRect(layout->Layoutfenster, &alles);
        SelectWindow(layout->Layoutfenster);
    }
}

namespace {

constexpr OSType kSaveYes = FourCC("yes ");

// Missing parameters count as the command being off, in which case a changed layout closes without
// a question.
bool ShowSaveCommand() { return G_origingParameterPtr && G_origingParameterPtr->Showsavecommand != 0; }

// The name a save question shows for a layout: the long name of its file when
// it has one, else its window's title.
CFStringRef LayoutName(const Layoutrec& layout) {
    if (layout.Dateivorhanden) {
        HFSUniStr255 longName;
        SInt32 exists = 0;
        if (PrvGetLongName(layout.Layoutspec, longName, exists, nullptr) == noErr && exists && longName.length > 0)
            return CFStringCreateWithCharacters(nullptr, longName.unicode, longName.length);
    }
    Str255 title;
    if (layout.Layoutfenster && IsValidWindowPtr(layout.Layoutfenster)) GetWTitle(layout.Layoutfenster, title);
    // An empty title, or no valid window, falls back to the file name in Layoutspec.
    if (title.empty()) title = Str255(ConstStringPtr(layout.Layoutspec.name));
    return CFStringCreateWithPascalString(nullptr, title, CFStringGetSystemEncoding());
}

}  // namespace

bool Aktlayoutwirklichschliessen(bool quitting, OSType saveOption, Layoutrec* layout) {
    if (!layout || !layout->Geaendert || !ShowSaveCommand()) return true;
    // The answers used here are 1 for saving and 2 for closing without saving; any other number
    // keeps the layout open.
    const SInt16 answer = saveOption == kSaveYes ? 1 : Prvasksave(LayoutName(*layout), !quitting);
    if (answer == 2) return true;
    if (answer != 1) return false;
    Layoutspeichern(layout, layout->Layoutspec, !layout->Dateivorhanden, false);
    // Layoutspeichern returns no result, so its success is read from the two flags it sets at its
    // end.
    return layout->Dateivorhanden && !layout->Geaendert;
}
