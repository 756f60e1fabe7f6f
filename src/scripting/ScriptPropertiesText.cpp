// The window properties that carry texts and lists: the image comment, the
// IPTC fields, the selection of an image or a browser, a browser's items and
// its drop list.
#include "scripting/ScriptProperties.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "browser/BrowserSelection.h"
#include "codecs/Iptc.h"
#include "foundation/FSRefLibrary.h"
#include "foundation/Strings.h"
#include "foundation/WindowLookup.h"
#include "metadata/IptcUtilities.h"
#include "platform/corefoundation/CFString.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"
#include "scripting/ScriptFrame.h"
#include "scripting/ScriptWindowRecords.h"
#include "tools/Selection.h"
#include "windows/SelectionEnd.h"
#include "windows/WindowTitles.h"

namespace {

// Answers and sets the text and list properties by finding the image or browser behind a window
// and converting between its records and Apple event descriptors. Incoming text passes through
// Utf8Text, which coerces it and checks its length, before a record is touched. IPTC properties
// are driven by the table kFelder, which names the record member and the kind of value for each
// code. The setters for comment and IPTC build the new block first, then dispose the old one, and
// report the image as changed only on success. File lists from a browser leave through
// Referenzliste.
constexpr DescType kTypeRegion = FourCC("Qrgn");

// The length is the size of the block, as no terminating zero is stored. The view borrows the
// block, so it must not outlive a DisposePtr or a replacement of that field.
std::string_view PtrText(Ptr p) {
    if (!p) return {};
    return {reinterpret_cast<const char*>(p), static_cast<std::size_t>(GetPtrSize(p))};
}

// A new pointer block holding the bytes (nil for none, or when memory runs out).
Ptr NeuerBlock(std::string_view bytes) {
    Ptr p = NewPtr(Size(bytes.size()));
    if (p && !bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

// The descriptor's text as UTF-8 (coerced), at most `cap` bytes.
OSErr Utf8Text(const AEDesc* value, std::string& out, Size cap) {
    if (!value) return errAECoercionFail;
    AEDesc temp;
    // An initialised empty descriptor lets the common AEDisposeDesc at the end run even when no
    // coercion took place.
    AEInitializeDesc(&temp);
    const AEDesc* from = value;
    if (value->descriptorType != typeUTF8Text) {
        if (AECoerceDesc(value, typeUTF8Text, &temp) != noErr) {
            AEDisposeDesc(&temp);
            return errAECoercionFail;
        }
        from = &temp;
    }
    const Size n = AEGetDescDataSize(from);
    OSErr err = noErr;
    // The limit counts UTF-8 bytes after coercion and is tested before the copy is allocated; a
    // text of exactly `cap` bytes still passes.
    if (n > cap) {
        err = errAECoercionFail;
    } else {
        out.assign(static_cast<std::size_t>(n), '\0');
        if (n > 0) err = AEGetDescData(from, out.data(), n);
    }
    AEDisposeDesc(&temp);
    return err;
}

// ---- IPTC fields by property code
enum class Art { Text, Datum, Dringlichkeit, Liste };
// `art` decides which members may be used: Text and Datum use `text`, Liste uses `liste` together
// with `anzahl`, and Dringlichkeit uses none of them because it works on Urgency directly. The
// unused ones are null member pointers and must not be applied to a record.
struct Feld {
    DescType code;
    Art art;
    Ptr Iptcrec::*text;
    Handle Iptcrec::*liste;
    SInt32 Iptcrec::*anzahl;
};

constexpr Feld kFelder[] = {
    {FourCC("ipt1"), Art::Text, &Iptcrec::Caption, nullptr, nullptr},
    {FourCC("ipt2"), Art::Text, &Iptcrec::Captionwriter, nullptr, nullptr},
    {FourCC("ipt3"), Art::Text, &Iptcrec::Headline, nullptr, nullptr},
    {FourCC("ipt4"), Art::Text, &Iptcrec::Specialinstructions, nullptr, nullptr},
    {FourCC("ipt5"), Art::Text, &Iptcrec::Byline, nullptr, nullptr},
    {FourCC("ipt6"), Art::Text, &Iptcrec::Bylinetitle, nullptr, nullptr},
    {FourCC("ipt7"), Art::Text, &Iptcrec::Credit, nullptr, nullptr},
    {FourCC("ipt8"), Art::Text, &Iptcrec::Source, nullptr, nullptr},
    {FourCC("ipt9"), Art::Text, &Iptcrec::Objectname, nullptr, nullptr},
    {FourCC("iptA"), Art::Datum, &Iptcrec::Datecreated, nullptr, nullptr},
    {FourCC("iptB"), Art::Text, &Iptcrec::City, nullptr, nullptr},
    {FourCC("iptC"), Art::Text, &Iptcrec::State, nullptr, nullptr},
    {FourCC("iptD"), Art::Text, &Iptcrec::Country, nullptr, nullptr},
    {FourCC("iptE"), Art::Text, &Iptcrec::Reference, nullptr, nullptr},
    {FourCC("iptF"), Art::Text, &Iptcrec::Category, nullptr, nullptr},
    {FourCC("iptG"), Art::Dringlichkeit, nullptr, nullptr, nullptr},
    {FourCC("iptH"), Art::Text, &Iptcrec::Copyright, nullptr, nullptr},
    {FourCC("iptI"), Art::Liste, nullptr, &Iptcrec::Supplementalcategories, &Iptcrec::Supplementalcategoryanzahl},
    {FourCC("iptJ"), Art::Liste, nullptr, &Iptcrec::Keywords, &Iptcrec::Keywordanzahl},
};

const Feld* FeldVon(DescType code) {
    for (const Feld& f : kFelder)
        if (f.code == code) return &f;
    return nullptr;
}

// The words and digits of the urgency, in the order they are tried.
struct Dringlichkeitswort {
    const char* wort;
    SInt32 wert;
};
// Several words share a value, so reading does not return the word that was set: "Low" stores 8
// and PasGetIPTC answers "8".
constexpr Dringlichkeitswort kDringlichkeit[] = {{"High", 1}, {"1", 1}, {"2", 2},   {"3", 3},   {"4", 4}, {"Normal", 5},
                                                 {"5", 5},    {"6", 6}, {"7", 7},   {"Low", 8}, {"8", 8}};

// The image's IPTC record, made when it has none; nil when that fails.
Iptcrec* Iptcvon(Bildrec* b) {
    // The getter comes through here too, so merely reading a property can give an image an empty
    // record. Both callers then lock b->Iptcdaten for as long as they use the returned pointer.
    if (!b->Iptcdaten && !Initiptchdl(b->Iptcdaten)) return nullptr;
    return Iptcrecholen(b->Iptcdaten);
}

// Frees the items and then the handle that holds their pointers. The loop stops at the smaller of
// the count and the handle's capacity: an empty list has room for one pointer but a count of 0, so
// its unused slot is not read. Both fields are reset, so a second call does nothing.
void Listefreigeben(Handle& liste, SInt32& anzahl) {
    if (liste) {
        const SInt32 n = SInt32(GetHandleSize(liste) / Size(sizeof(Ptr)));
        Ptr* items = reinterpret_cast<Ptr*>(*liste);
        for (SInt32 i = 0; i < std::min(n, anzahl); ++i)
            if (items[i]) DisposePtr(items[i]);
        DisposeHandle(liste);
    }
    liste = nullptr;
    anzahl = 0;
}

// A list of 'fsrf' items from FSSpecs.
OSErr Referenzliste(const std::vector<FSSpec>& specs, AEDesc* result) {
    AEDesc list;
    OSErr err = AECreateList(nullptr, 0, false, &list);
    for (const FSSpec& s : specs) {
        if (err != noErr) break;
        FSRef ref;
        // One file that cannot be turned into an FSRef fails the whole answer: the partial list is
        // disposed and `result` is left unwritten.
        err = PrvSpecToRef(s.vRefNum, s.parID, Str255(s.name.view()), &ref);
        if (err == noErr) err = AEPutPtr(&list, 0, typeFSRef, &ref, sizeof ref);
    }
    if (err != noErr) {
        AEDisposeDesc(&list);
        return err;
    }
    *result = list;
    return noErr;
}

FSSpec Eintragspec(const Browserdateirec* e) {
    FSSpec s;
    s.vRefNum = e->Volumenummer;
    s.parID = e->Elternordnerid;
    s.name = e->Dateiname;
    return s;
}

// The default type suits fixed messages and empty answers; stored IPTC text is passed with
// typeUTF8Text instead.
OSErr Textantwort(AEDesc* result, std::string_view text, DescType type = typeChar) {
    return AECreateDesc(type, text.data(), Size(text.size()), result);
}

// Only the low 16 bits are kept, high byte first, so a negative coordinate appears in two's
// complement: -2 becomes FF FE.
void Be16(std::vector<UInt8>& out, SInt32 v) {
    out.push_back(UInt8((v >> 8) & 0xFF));
    out.push_back(UInt8(v & 0xFF));
}

// A region in the classic stored form: size, bounds, then for every row
// where the covered columns change the row and the columns where coverage
// toggles, each list ended by 0x7FFF, the whole ended by 0x7FFF (big-endian).
std::vector<UInt8> Regionsdaten(RgnHandle rgn) {
    Rect box{};
    GetRegionBounds(rgn, &box);
    std::vector<UInt8> out;
    // Room for the size, which is known only at the end and is then written over these two bytes.
    Be16(out, 0);
    for (SInt32 v : {box.top, box.left, box.bottom, box.right}) Be16(out, v);
    // A rectangular region ends after size and bounds: five 16-bit values, so 10 bytes and a size
    // of 00 0A.
    if (!IsRegionRectangular(rgn)) {
        const SInt32 breite = box.right - box.left;
        std::vector<UInt8> vorher(std::size_t(std::max<SInt32>(breite, 0)), 0), zeile(vorher.size(), 0);
        // The loop includes the row at box.bottom, where no column counts as covered. That extra
        // row closes the columns still open in the last real row.
        for (SInt32 v = box.top; v <= box.bottom; ++v) {
            for (SInt32 h = 0; h < breite; ++h)
                zeile[std::size_t(h)] = v < box.bottom && PtInRgn(Point{short(v), short(box.left + h)}, rgn) ? 1 : 0;
            std::vector<SInt32> wechsel;
            UInt8 links = 0;  // column h toggles when its change differs from the one left of it
            for (SInt32 h = 0; h <= breite; ++h) {
                // The XOR marks the columns that differ from the row above, and a toggle is noted
                // where that mark starts or stops. With a width of 4, an empty row above and
                // columns 1 and 2 newly covered, the marks are 0 1 1 0 and the toggles are left+1
                // and left+3. The extra step at h == breite has mark 0, so a run reaching the
                // right edge is closed and toggles come in pairs.
                const UInt8 d = h < breite ? UInt8(zeile[std::size_t(h)] ^ vorher[std::size_t(h)]) : 0;
                if (d != links) wechsel.push_back(box.left + h);
                links = d;
            }
            if (!wechsel.empty()) {
                Be16(out, v);
                for (SInt32 h : wechsel) Be16(out, h);
                Be16(out, 0x7FFF);
            }
            std::swap(vorher, zeile);
        }
        Be16(out, 0x7FFF);
    }
    const SInt32 groesse = SInt32(std::min<std::size_t>(out.size(), 0x7FFF));
    out[0] = UInt8(groesse >> 8);
    out[1] = UInt8(groesse & 0xFF);
    return out;
}

}  // namespace

OSErr PasDescToUTF8Ptr(const AEDesc* value, Ptr& block, Size cap) {
    std::string text;
    const OSErr err = Utf8Text(value, text, cap);
    if (err != noErr) return err;
    // The new block exists before the old one is disposed, so running out of memory also leaves
    // `block` as it was.
    Ptr neu = NeuerBlock(text);
    if (!neu) return memFullErr;
    if (block) DisposePtr(block);
    block = neu;
    return noErr;
}

// ---- Comment

OSErr PasGetComment(WindowRef window, AEDesc* result) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    // An image without a comment answers an empty text of typeChar and no error.
    if (!b->Kommentarhdl) return Textantwort(result, {});
    HLock(b->Kommentarhdl);
    // The comment is held as UTF-8, and so it is typed.
    const OSErr err = AECreateDesc(typeUTF8Text, *b->Kommentarhdl, GetHandleSize(b->Kommentarhdl), result);
    HUnlock(b->Kommentarhdl);
    return err;
}

OSErr PasSetComment(WindowRef window, const AEDesc* value) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    std::string text;
    const OSErr err = Utf8Text(value, text, kScriptCommentCap);
    if (err != noErr) return err;
    // An empty text still stores a handle, of size 0, rather than going back to nil. PasGetComment
    // then answers it as empty UTF-8 text.
    Handle neu = NewHandle(Size(text.size()));
    if (!neu) return memFullErr;
    if (!text.empty()) std::memcpy(*neu, text.data(), text.size());
    if (b->Kommentarhdl) DisposeHandle(b->Kommentarhdl);
    b->Kommentarhdl = neu;
    Bildgeaendert(b, true, false, false, true);
    return noErr;
}

// ---- IPTC

OSErr PasGetIPTC(WindowRef window, DescType property, AEDesc* result) {
    // The code is checked before the window, so an unknown property answers errAEEventNotHandled
    // even when the window holds no image. PasSetIPTC uses the same order but answers
    // errAENotModifiable.
    const Feld* f = FeldVon(property);
    if (!f) return errAEEventNotHandled;
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    Iptcrec* r = Iptcvon(b);
    if (!r) return memFullErr;
    // `r` points into this handle's block, and the calls below allocate memory, which could move
    // an unlocked block.
    HLock(b->Iptcdaten);
    OSErr err = noErr;
    switch (f->art) {
    case Art::Text:
    case Art::Datum: {
        const std::string_view t = PtrText(r->*(f->text));
        err = t.empty() ? Textantwort(result, {}) : Textantwort(result, t, typeUTF8Text);
        break;
    }
    case Art::Dringlichkeit: {
        // An urgency of 3 answers "3"; a value outside 1 to 8 answers "0", which the setter does
        // not accept back.
        const char ziffer = char(r->Urgency >= 1 && r->Urgency <= 8 ? '0' + r->Urgency : '0');
        err = Textantwort(result, std::string_view(&ziffer, 1));
        break;
    }
    case Art::Liste: {
        const Handle liste = r->*(f->liste);
        // This leaves with noErr and `result` untouched, so the caller has to pass in an
        // initialised descriptor.
        if (!liste) break;  // no list: no value
        AEDesc list;
        err = AECreateList(nullptr, 0, false, &list);
        const SInt32 n = std::min<SInt32>(r->*(f->anzahl), SInt32(GetHandleSize(liste) / Size(sizeof(Ptr))));
        const Ptr* items = reinterpret_cast<const Ptr*>(*liste);
        for (SInt32 i = 0; err == noErr && i < n; ++i) {
            // A nil item is put into the list as an empty text, so the later items keep their
            // positions.
            const std::string_view t = PtrText(items[i]);
            err = AEPutPtr(&list, 0, typeUTF8Text, t.data(), Size(t.size()));
        }
        if (err == noErr)
            *result = list;
        else
            AEDisposeDesc(&list);
        break;
    }
    }
    HUnlock(b->Iptcdaten);
    return err;
}

OSErr PasSetIPTC(WindowRef window, DescType property, const AEDesc* value) {
    const Feld* f = FeldVon(property);
    if (!f) return errAENotModifiable;
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    Iptcrec* r = Iptcvon(b);
    if (!r) return memFullErr;
    OSErr err = noErr;
    // The lock has to cover the whole switch: PasDescToUTF8Ptr receives a reference to a field
    // inside the record and allocates while holding it.
    HLock(b->Iptcdaten);
    switch (f->art) {
    case Art::Text:
        err = PasDescToUTF8Ptr(value, r->*(f->text), kScriptIptcTextCap);
        break;
    case Art::Datum: {
        Str255 datum;
        if ((err = GetDescText(value, datum, 255)) != noErr) break;
        // An empty text removes the date. It is handled before parsing, since a parse that yields
        // no block counts as an error.
        if (datum.empty()) {
            if (r->Datecreated) DisposePtr(r->Datecreated);
            r->Datecreated = nullptr;
            break;
        }
        // The date is parsed into a block of its own: a text that is no
        // date keeps the date the image has.
        Ptr neu = nullptr;
        Iptcdatevonstrsetzen(neu, datum, 0);
        if (!neu) {
            err = errAECoercionFail;
            break;
        }
        if (r->Datecreated) DisposePtr(r->Datecreated);
        r->Datecreated = neu;
        break;
    }
    case Art::Dringlichkeit: {
        Str255 text;
        if ((err = GetDescText(value, text, 255)) != noErr) break;
        err = errAECoercionFail;  // none of the words: nothing changes
        for (const Dringlichkeitswort& w : kDringlichkeit) {
            if (text == w.wort) {
                r->Urgency = w.wert;
                err = noErr;
                break;
            }
        }
        break;
    }
    case Art::Liste: {
        // A single text is not taken as a list of one item. An empty list is accepted and clears
        // the field.
        if (!value || value->descriptorType != typeAEList) {
            err = errAECoercionFail;
            break;
        }
        long anzahl = 0;
        AECountItems(value, &anzahl);
        if (anzahl > kScriptIptcListCap) {
            err = errAECoercionFail;
            break;
        }
        // The new list is made whole before it replaces the old one.
        std::vector<Ptr> neu;
        // Apple event lists count from 1. `p` starts as nil for each item, so PasDescToUTF8Ptr
        // makes a fresh block, and only finished blocks enter `neu`. After a failure `neu`
        // therefore holds exactly the blocks to dispose.
        for (long i = 1; err == noErr && i <= anzahl; ++i) {
            AEDesc item;
            AEInitializeDesc(&item);
            err = AEGetNthDesc(value, i, typeWildCard, nullptr, &item);
            Ptr p = nullptr;
            if (err == noErr) err = PasDescToUTF8Ptr(&item, p, kScriptIptcTextCap);
            AEDisposeDesc(&item);
            if (err == noErr) neu.push_back(p);
        }
        Handle h = nullptr;
        if (err == noErr) {
            // There is room for at least one pointer even when the list is empty. The field then
            // holds a handle with a count of 0, and PasGetIPTC answers an empty list instead of no
            // value.
            h = NewHandle(Size(std::max<std::size_t>(neu.size(), 1) * sizeof(Ptr)));
            if (!h) err = memFullErr;
        }
        if (err != noErr) {
            for (Ptr p : neu) DisposePtr(p);
            break;
        }
        // From here the handle owns the text blocks; the vector only held copies of the pointers
        // and must not dispose them.
        if (!neu.empty()) std::memcpy(*h, neu.data(), neu.size() * sizeof(Ptr));
        Listefreigeben(r->*(f->liste), r->*(f->anzahl));
        r->*(f->liste) = h;
        r->*(f->anzahl) = SInt32(neu.size());
        break;
    }
    }
    HUnlock(b->Iptcdaten);
    // A failed set leaves the switch with an error and does not mark the image as changed.
    if (err == noErr) Bildgeaendert(b, true, false, false, true);
    return err;
}

// ---- Selection

OSErr PasGetSelection(WindowRef window, AEDesc* result) {
    if (Bildrec* b = pv::scripting::BildVon(window)) {
        if (!b->Markierungsregion) return errAENoSuchObject;
        if (b->Markierungrechteckig) {
            Rect r{};
            PrvLongRectToRect(&b->Markierungsrect, &r);
            return AECreateDesc(typeQDRectangle, &r, sizeof r, result);
        }
        // The region is kept relative to its rectangle: answered in image pixels.
        RgnHandle bild = NewRgn();
        if (!bild) return memFullErr;
        CopyRgn(b->Markierungsregion, bild);
        // OffsetRgn takes 16-bit distances, so the position is clamped before the cast: a left
        // edge of 40000 becomes 32767 instead of wrapping to a negative number.
        OffsetRgn(bild, short(std::clamp<SInt32>(b->Markierungsrect.left, -32767, 32767)),
                  short(std::clamp<SInt32>(b->Markierungsrect.top, -32767, 32767)));
        const std::vector<UInt8> daten = Regionsdaten(bild);
        DisposeRgn(bild);
        return AECreateDesc(kTypeRegion, daten.data(), Size(daten.size()), result);
    }
    if (Browserrec* browser = pv::scripting::BrowserVon(window)) {
        std::vector<FSSpec> specs;
        for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster)
            if (e->Markiert) specs.push_back(Eintragspec(e));
        // This is a text with noErr, not an empty list, so a script has to look at the type of the
        // answer to tell the two apart.
        if (specs.empty()) return Textantwort(result, "no selection available");
        return Referenzliste(specs, result);
    }
    return errAENoSuchObject;
}

OSErr PasSetSelection(WindowRef window, const Rect& rect) {
    Bildrec* b = pv::scripting::BildVon(window);
    if (!b) return errAENoSuchObject;
    // The old selection goes before the new rectangle is examined. A rectangle wholly outside the
    // image therefore leaves no selection and still answers noErr.
    Markierungloeschen(b, true, true);
    // The rectangle is clipped to the image. For an image 100 wide and 80 high, left -10, top 20,
    // right 150, bottom 60 becomes 0, 20, 100, 60. If nothing remains, as with left 120 and right
    // 150, the test l < r fails.
    const SInt32 l = std::max<SInt32>(rect.left, 0), t = std::max<SInt32>(rect.top, 0);
    const SInt32 r = std::min<SInt32>(rect.right, b->Bildbreite), u = std::min<SInt32>(rect.bottom, b->Bildhoehe);
    if (l < r && t < u) Quadratischemarkierung(b, l, t, r, u, false);
    return noErr;
}

OSErr PasSetBrowserSelection(WindowRef window, const AEDesc* value) {
    std::string name;
    // A name of at most 255 characters (up to four bytes each in UTF-8).
    if (Utf8Text(value, name, 255 * 4) != noErr) return errAECoercionFail;
    // The count is in UTF-16 units, so a character that needs a surrogate pair counts twice: 128
    // of them make 256 and are refused.
    if (pv::text::Utf8ToUtf16(name).size() > 255) return errAECoercionFail;
    Browserrec* browser = pv::scripting::BrowserVon(window);
    if (!browser) return errAENoSuchObject;
    // This comes before the search and is not undone when no entry matches. The refusals above it
    // leave the browser alone.
    Browseralledeselektieren(browser, true);
    const Str255 macName(pv::text::Utf8ToMacRoman(name));
    CFStringRef gesucht = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(name.data()),
                                                  CFIndex(name.size()), kCFStringEncodingUTF8, false);
    SInt32 index = 0, gefunden = -1;
    // The first match ends the search. `gefunden` keeps its zero-based position in the chain,
    // because `index` is stepped once more before the loop condition is tested.
    for (Browserdateirec* e = browser->Dateieintraege; e && gefunden < 0; e = e->Naechster, ++index) {
        CFStringRef eigen = e->Namecfstring;
        CFStringRef gemacht = nullptr;
        // The entry's own CFString is preferred, then its Unicode name if marked valid, cut to 255
        // units, then its Mac Roman name. `eigen` may be borrowed from the entry, so only
        // `gemacht`, created here, is released.
        if (!eigen) {
            const std::u16string_view lang(reinterpret_cast<const char16_t*>(e->Unicodename.unicode),
                                           std::min<UInt16>(e->Unicodename.length, 255));
            const std::string utf8 = e->Unicodenamegueltig ? pv::text::Utf16ToUtf8(lang)
                                                           : pv::text::MacRomanToUtf8(e->Dateiname.view());
            gemacht = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(utf8.data()),
                                              CFIndex(utf8.size()), kCFStringEncodingUTF8, false);
            eigen = gemacht;
        }
        if (Comparestrab(Str255(e->Dateiname.view()), macName, eigen, gesucht) == 0) gefunden = index;
        if (gemacht) CFRelease(gemacht);
    }
    // CFRelease must not be given null, and CFStringCreateWithBytes returns null for bytes that
    // are not valid UTF-8.
    if (gesucht) CFRelease(gesucht);
    if (gefunden < 0) return errAENoSuchObject;
    Browsermarkierenundanspringen(browser, gefunden, true, true);
    return noErr;
}

// ---- Browser items and drop list

OSErr PasGetItemlist(WindowRef window, AEDesc* result) {
    Browserrec* browser = pv::scripting::BrowserVon(window);
    if (!browser) return errAENoSuchObject;
    std::vector<FSSpec> specs;
    // Takes each entry whether it is selected or not, in the order of the chain; PasGetSelection
    // walks the same chain but keeps only the marked ones.
    for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster) specs.push_back(Eintragspec(e));
    if (specs.empty()) return Textantwort(result, "no items available");
    return Referenzliste(specs, result);
}

OSErr PasGetDroplist(WindowRef window, AEDesc* result) {
    Browserrec* browser = pv::scripting::BrowserVon(window);
    if (!browser) return errAENoSuchObject;
    std::vector<FSSpec> specs;
    for (const Browserrec::Dropitem& d : browser->Dropliste) specs.push_back(d.spec);
    // As with the other browser lists, emptiness is answered as a text with noErr, while a window
    // without a browser answers errAENoSuchObject.
    if (specs.empty()) return Textantwort(result, "droplist is empty");
    return Referenzliste(specs, result);
}
