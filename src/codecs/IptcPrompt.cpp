// The question before a filled IPTC field is replaced by a different value
// read from a file: dialog 4006 shows both texts side by side.
#include <cstring>
#include <string>

#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "codecs/Iptc.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/TextEdit.h"
#include "prefs/SettingsRecords.h"

namespace {

// Decides whether a value read from a file may replace the text a field already holds.
// Anpaueberschreiben settles the clear cases by comparing bytes and calls Fragen only for texts
// that really differ. Fragen hands both texts to the draw procedure through the window's reference
// constant, so they must outlive every redraw of the dialog.
constexpr SInt16 kErsetzendialog = 4006;
constexpr SInt16 kErsetzenposslot = 175;
enum : SInt16 {
    kErsetzenja = 1,     // the new value replaces the text
    kErsetzennein = 2,   // the text stays
    kErsetzenalt = 6,    // the current text
    kErsetzenneu = 8,    // the new value
};

struct Prompttexte {
    std::string alt;  // Mac Roman, for drawing
    std::string neu;
};

// The bytes as UTF-8 when they are valid UTF-8, else as Mac Roman; in Mac
// Roman for the dialog's font.
std::string Anzeigetext(const std::string& bytes) {
    const std::u16string u = pv::text::Utf8ToUtf16(bytes);
    // Only bytes that survive the trip to UTF-16 and back unchanged count as UTF-8; others are
    // returned as they came.
    if (!u.empty() && pv::text::Utf16ToUtf8(u) == bytes) return pv::text::Utf16ToMacRoman(u);
    return bytes;
}

void Iptctextitemzeichnen(DialogRef dialog, DialogItemIndex item) {
    const auto* texte = reinterpret_cast<const Prompttexte*>(GetWRefCon(GetDialogWindow(dialog)));
    if (!texte) return;
    DialogItemType art = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(dialog, item, &art, &h, &box);
    EraseRect(&box);
    TextFont(kFontIDGeneva);
    TextSize(9);
    ForeColor(blackColor);
    const std::string& text = item == kErsetzenalt ? texte->alt : texte->neu;
    TETextBox(text.data(), long(text.size()), &box, teFlushLeft);
    // Font and size go back to the system defaults so that later drawing in this port does not
    // inherit Geneva 9.
    TextFont(systemFont);
    TextSize(0);
}

bool Nurleerzeichen(const UInt8* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != ' ') return false;
    // Also true for n = 0.
    return true;
}

// Trailing blanks removed, carriage returns and line feeds made alike.
std::string Vergleichsform(const UInt8* p, std::size_t n) {
    while (n > 0 && p[n - 1] == ' ') --n;
    // Blanks go first, then each CR becomes LF one for one: "Rom\r  " and "Rom\n" match, while CR
    // LF yields two line feeds.
    std::string s(reinterpret_cast<const char*>(p), n);
    for (char& c : s)
        if (c == '\r') c = '\n';
    return s;
}

bool Fragen(const std::string& alt, const std::string& neu, const Str255& feldname, const Str255& dateiname) {
    Prompttexte texte{Anzeigetext(alt), Anzeigetext(neu)};
    // The last two parameters are byte counts of the stored texts, not of their Mac Roman display
    // forms.
    ParamText(dateiname, feldname, Str255(std::to_string(alt.size())), Str255(std::to_string(neu.size())));
    SInt32& position = G_dialogposptr->pos[kErsetzenposslot];
    DialogRef dialog = Modalzeichnennoshow(kErsetzendialog, position);
    // Without a dialog the answer is no, so the field keeps its text.
    if (!dialog) return false;
    SetWRefCon(GetDialogWindow(dialog), reinterpret_cast<SRefCon>(&texte));
    UserItemUPP zeichnenalt = Useritemsetzen(dialog, kErsetzenalt, Iptctextitemzeichnen);
    UserItemUPP zeichnenneu = Useritemsetzen(dialog, kErsetzenneu, Iptctextitemzeichnen);
    ShowWindow(GetDialogWindow(dialog));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(dialog, item);
    } while (item != kErsetzenja && item != kErsetzennein);
    // `texte` is a local; with the constant cleared, a late redraw returns early. The draw
    // procedures are released only after the dialog is gone.
    SetWRefCon(GetDialogWindow(dialog), 0);
    ModalLoeschen(dialog, position);
    Useritemfreigeben(zeichnenalt);
    Useritemfreigeben(zeichnenneu);
    return item == kErsetzenja;
}

}  // namespace

bool Anpaueberschreiben(Ptr aktuell, const UInt8* daten, SInt32 position, SInt32 laenge, SInt32 modus,
                        const Str255& feldname, const Str255& dateiname) {
    if (!daten || position < 0 || laenge <= 0) return false;
    const UInt8* neu = daten + position;
    const std::size_t n = std::size_t(laenge);
    if (Nurleerzeichen(neu, n)) return false;
    const std::size_t m = aktuell ? std::size_t(GetPtrSize(aktuell)) : 0;
    const auto* alt = reinterpret_cast<const UInt8*>(aktuell);
    // Tested before the context kind, so batch runs still fill empty fields: "   " against "Paris"
    // gives true without a question.
    if (m == 0 || Nurleerzeichen(alt, m)) return true;
    if (m == n && std::memcmp(alt, neu, n) == 0) return false;
    if (Vergleichsform(alt, m) == Vergleichsform(neu, n)) return false;
    if (modus == 1 || modus == 2 || modus == 4) return false;
    return Fragen(std::string(reinterpret_cast<const char*>(alt), m), std::string(reinterpret_cast<const char*>(neu), n),
                  feldname, dateiname);
}
