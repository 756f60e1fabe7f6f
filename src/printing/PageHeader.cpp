// The information block above a printed image: the file name, optionally
// today's date, and (full form) sizes, resolution, depth, memory, format,
// frames or compression and load time, and the comment; a rule under it.

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>

#include "bridges/PrvControls.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "foundation/RealNumbers.h"
#include "foundation/SmallUtilities.h"
#include "foundation/Strings.h"
#include "platform/corefoundation/CFString.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextUtils.h"
#include "prefs/Parameterrec.h"
#include "printing/PageRenderer.h"
#include "records/Bildrec.h"

namespace {

// The settings have to be loaded before the block is drawn; the pointer is used unchecked.
Parameterrec& Kopfeinst() { return *G_origingParameterPtr; }

Str255 Kopfzahl(long n) {
    Str255 s;
    NumToString(n, s);
    return s;
}

// Draws the label and answers where its value goes: D right of the
// column, or, when the label is wider than that (a large font), a blank
// right of the label, so that the two never overlap.
SInt32 Kopflabel(const Str255& text, SInt32 x, SInt32 grundlinie, SInt32 abstand) {
    MoveTo(short(x), short(grundlinie));
    DrawString(text);
    // With a column of 65, a label of 50 and a blank of 4 put the value at x + 65; a label of 70
    // pushes it to x + 74.
    return std::max<SInt32>(x + abstand, x + StringWidth(text) + CharWidth(' '));
}
SInt32 Kopflabel(SInt16 nummer, SInt32 x, SInt32 grundlinie, SInt32 abstand) {
    Str255 s;
    Stringholen(nummer, s);
    s.append(":");
    return Kopflabel(s, x, grundlinie, abstand);
}

void Kopfwert(const Str255& s, SInt32 x, SInt32 grundlinie) {
    MoveTo(short(x), short(grundlinie));
    DrawString(s);
    // A text style set for one value ends with it; the next label is plain again.
    TextFace(0);
}

// One line of a system string in a box 1000 dots wide whose top is the
// baseline minus the ascent.
void Zeilenbox(CFStringRef text, SInt32 x, SInt32 grundlinie, SInt32 zeilenhoehe) {
    // Undoes the sum that formed the baseline B, so the box of the first line begins exactly at
    // rect.top.
    const SInt32 oben = grundlinie - Textgrundlinieholen() + 1;
    Rect box{short(oben), short(x), short(oben + zeilenhoehe), short(x + 1000)};
    PrvDrawCFStringBox(text, &box, 0);
}

// The comment as one line: returns and line feeds become blanks.
CFStringRef Kommentartext(Bildrec* bild) {
    // Nil stands for no comment, an empty one or one of zero bytes only. Any other result belongs
    // to the caller, who releases it.
    if (!bild->Kommentarhdl || GetHandleSize(bild->Kommentarhdl) < 1) return nullptr;
    std::string text(*bild->Kommentarhdl, std::size_t(GetHandleSize(bild->Kommentarhdl)));
    while (!text.empty() && text.back() == 0) text.pop_back();
    if (text.empty()) return nullptr;
    // Works on the copy, so the image's comment keeps its line ends. A return followed by a line
    // feed gives two blanks.
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    const auto* bytes = reinterpret_cast<const UInt8*>(text.data());
    // UTF-8 is tried first because bytes that do not form it make the call fail. Mac Roman has a
    // character for each byte value and so serves as the fallback.
    CFStringRef s = CFStringCreateWithBytes(nullptr, bytes, CFIndex(text.size()), kCFStringEncodingUTF8, false);
    if (!s) s = CFStringCreateWithBytes(nullptr, bytes, CFIndex(text.size()), kCFStringEncodingMacRoman, false);
    return s;
}

}  // namespace

// rect goes in as the free area and comes back with its top moved below the rule, so the caller
// can place the picture in what is left.
void Bildinfokopfdrucken(Rect& rect, SInt32 aufloesungh, SInt32 aufloesungv, const Str255& fontname, SInt16 fontsize,
                         Bildrec* bild) {
    if (!bild) return;
    if (aufloesungh <= 0) aufloesungh = 72;
    if (aufloesungv <= 0) aufloesungv = 72;
    if (fontname.empty()) {
        Genevasetzen();
    } else {
        short nummer = 0;
        GetFNum(fontname, &nummer);
        TextFont(nummer);
    }
    // The size is in points and is scaled to dots: 10 points at 144 dots per inch become 20. A
    // size of 0 counts as 10.
    TextSize(short((fontsize ? fontsize : 10) * aufloesungv / 72));
    TextFace(0);
    // The line height L, the first baseline B, the column width C and the label width D carry the
    // whole layout. Lines follow at B + L, B + 2 * L and so on, and D is 65 points, or 270 dots at
    // 300 per inch.
    const SInt32 L = Texthoeheholen() - 1;
    const SInt32 B = rect.top + Textgrundlinieholen() - 1;
    const SInt32 C = (rect.right - rect.left) / 3;
    const SInt32 D = aufloesungh * 65 / 72;
    const SInt32 x1 = rect.left, x2 = rect.left + C, x3 = rect.left + 2 * C;

    // Line 1: the name and the date.
    const SInt32 namex = Kopflabel(68, x1, B, D);
    bool gezeichnet = false;
    if (bild->Dateivorhanden) {
        Str255 puffer;
        CFStringRef anzeige = nullptr;
        // The name as a system string comes first, then the Pascal string; if neither is there, or
        // the file is missing, the name in the FSSpec is drawn below.
        if (PrvGetDisplayName(bild->Dateispec, puffer, anzeige) == noErr && anzeige) {
            Zeilenbox(anzeige, namex, B, L);
            CFRelease(anzeige);
            gezeichnet = true;
        } else if (!puffer.empty()) {
            Kopfwert(puffer, namex, B);
            gezeichnet = true;
        }
    }
    if (!gezeichnet) Kopfwert(Str255(bild->Dateispec.name), namex, B);
    if (Kopfeinst().Printadditionaldata3) {
        Str255 datum;
        // std::time counts from 1970 and Mac dates from 1904; the constant is the number of
        // seconds between them.
        Prvdatestring(UInt32(std::time(nullptr) + 2082844800LL), 1, datum);
        MoveTo(short(rect.right - StringWidth(datum)), short(B));
        DrawString(datum);
    }
    CFStringRef kommentar = Kommentartext(bild);
    // Collects the height of the lines drawn and ends as the position of the rule.
    SInt32 oben = rect.top;
    if (Kopfeinst().Printadditional2 == 1) {
        if (kommentar) {
            Zeilenbox(kommentar, Kopflabel(187, x2, B, D), B, L);
            oben += L;
        }
        oben += L;
    } else {
        SInt32 wertx = Kopflabel(50, x1, B + L, D);
        Str255 s = Kopfzahl(bild->Bildbreite);
        s.append("x");
        s.append(Kopfzahl(bild->Bildhoehe));
        Kopfwert(s, wertx, B + L);
        // Held at the largest 32-bit value, so that a huge picture does not turn negative.
        const SInt32 bytes = SInt32(std::min<Size>(PrvGetGWorldByteCount(bild->Bildgworld), 0x7FFFFFFF));
        wertx = Kopflabel(55, x2, B + L, D);
        Bytesinstring(bytes, s, true);
        Kopfwert(s, wertx, B + L);

        wertx = Kopflabel(51, x1, B + 2 * L, D);
        Str255 einheit;
        Stringholen(52, einheit);
        s = Kopfzahl(std::lround(bild->Aufloesungx));
        s.append("x");
        s.append(Kopfzahl(std::lround(bild->Aufloesungy)));
        s.append(einheit);
        Kopfwert(s, wertx, B + 2 * L);
        Kopfwert(bild->Formatname, Kopflabel(56, x2, B + 2 * L, D), B + 2 * L);

        wertx = Kopflabel(53, x1, B + 3 * L, D);
        Stringholen(54, einheit);
        s = Kopfzahl(bild->Bildtiefe);
        s.append(einheit);
        Kopfwert(s, wertx, B + 3 * L);
        // Four blanks mean that the image is not a film. Only then do the compression and the load
        // time take the place of the frame count.
        if (bild->Filmtyp != '    ') {
            Kopfwert(Kopfzahl(bild->Filmframeanzahl), Kopflabel(82, x2, B + 3 * L, D), B + 3 * L);
        } else if (bild->Bilddateigroesse != 0) {
            Str255 titel;
            PVGetIndString(titel, 3000, 8);
            wertx = Kopflabel(titel, x2, B + 3 * L, D);
            // The ratio is in whole numbers, cut off: 1000000 bytes in a file of 100000 give 1:10,
            // and a file of 2000000 gives 2:1. The test for bytes > 0 keeps the second case from
            // dividing by 0.
            if (bild->Bilddateigroesse < bytes) {
                s = Str255("1:");
                s.append(Kopfzahl(bytes / bild->Bilddateigroesse));
            } else {
                s = Kopfzahl(bytes > 0 ? bild->Bilddateigroesse / bytes : 0);
                s.append(":1");
            }
            Kopfwert(s, wertx, B + 3 * L);
            wertx = Kopflabel(58, x3, B + L, D);
            // The time is held in thousandths of a second; 1500 is shown as 1.5s.
            Extendedinstring(bild->Dekodierzeit / 1000.0, 1, s, false);
            s.append("s");
            Kopfwert(s, wertx, B + L);
        }
        if (kommentar) {
            Zeilenbox(kommentar, Kopflabel(187, x1, B + 4 * L, D), B + 4 * L, L);
            oben += L;
        }
        // The name and three lines of data: 48 dots for L = 12, or 60 with the comment's line.
        oben += 4 * L;
    }
    if (kommentar) CFRelease(kommentar);
    MoveTo(rect.left, short(oben));
    LineTo(rect.right, short(oben));
    // Leaves two points below the rule, 8 dots at 300 per inch.
    rect.top = short(oben + aufloesungv / 36);
}
