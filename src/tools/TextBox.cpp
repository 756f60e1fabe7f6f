/*
 * Runs the text box that is edited directly in an image window. Opening a box installs a keyboard
 * handler and creates the text object; the handler feeds typed text into it until the box is
 * closed, when the text becomes a layer, is drawn into the pixels or is dropped. The image record
 * carries the shared state: a non-null Texttxnobjekt means that a box is open. The handler stays
 * installed after closing and passes events on until the next box replaces it.
 */
#include "tools/TextBox.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bridges/PrvNames.h"
#include "bridges/PrvTextFields.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Prvgrafik.h"
#include "foundation/HandlerInstallation.h"
#include "foundation/UpperServices.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/TextObjects.h"
#include "prefs/Parameterrec.h"
#include "tools/Selection.h"
#include "records/Bildrec.h"
#include "windows/TextLayers.h"
#include "windows/TextRendering.h"

namespace {

constexpr SInt16 kUndotexttext = 15;

// Reads a preference through a member pointer; missing preferences count as switched off.
bool Einstellung(SInt32 Parameterrec::*feld) { return G_origingParameterPtr && G_origingParameterPtr->*feld != 0; }

// Asks for the size first, then fetches the text. Missing text and less than one UTF-16 unit both
// give an empty string, which the handler takes as "not mine". Four bytes make two units.
std::u16string Eingabetext(EventRef event) {
    UInt32 groesse = 0;
    if (GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, 0, &groesse, nullptr) != noErr ||
        groesse < sizeof(UniChar))
        return {};
    std::u16string s(groesse / sizeof(UniChar), u'\0');
    UInt32 gelesen = 0;
    if (GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, groesse, &gelesen, s.data()) !=
        noErr)
        return {};
    s.resize(std::min<std::size_t>(s.size(), gelesen / sizeof(UniChar)));
    return s;
}

// The keyboard event behind a text event as an event record (for the keys
// the text object acts on itself: delete, the arrows, return).
bool Tastenereignis(EventRef event, EventRecord& er) {
    EventRef roh = nullptr;
    if (GetEventParameter(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, nullptr, sizeof roh, nullptr,
                          &roh) != noErr ||
        !roh)
        return false;
    char zeichen = 0;
    UInt32 code = 0, mods = 0;
    // These results are not tested: a parameter that is absent leaves its zero.
    GetEventParameter(roh, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &zeichen);
    GetEventParameter(roh, kEventParamKeyCode, typeUInt32, nullptr, sizeof code, nullptr, &code);
    GetEventParameter(roh, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof mods, nullptr, &mods);
    er = EventRecord{};
    er.what = keyDown;
    // Character code in the low byte, key code in the next: Delete (8, key 0x33) gives 0x3308. The
    // cast to UInt8 stops a character from 128 up from being sign-extended over the key code.
    er.message = UInt32(UInt8(zeichen)) | ((code & 0xFF) << 8);
    er.modifiers = EventModifiers(mods);
    return true;
}

// The image window's text handler; without it the event stays unhandled.
OSStatus Fenstertextereignis(EventHandlerCallRef next, EventRef event, Bildrec* bild) {
    if (auto f = pv::services::Shell().Bildtexteventhandler) return f(next, event, bild);
    return eventNotHandledErr;
}

// Text typed while the box exists: Enter and line feed commit, and Escape
// abandons the field, through the window's text handler; other characters
// go into the box.
OSStatus Textboxhandler(EventHandlerCallRef next, EventRef event, void* userData) {
    auto* bild = static_cast<Bildrec*>(userData);
    // The handler outlives the box, so without a text object the event belongs to the next
    // handler.
    if (!bild || !bild->Texttxnobjekt) return CallNextEventHandler(next, event);
    const std::u16string text = Eingabetext(event);
    if (text.empty()) return CallNextEventHandler(next, event);
    if (text.size() == 1 && (text[0] == 3 || text[0] == 10 || text[0] == 27)) return Fenstertextereignis(next, event, bild);
    TXNObject objekt = bild->Texttxnobjekt;
    // A lone control unit goes to the text object as a key press so that it edits or moves the
    // caret. A character outside the basic plane arrives as two units and is therefore inserted as
    // text.
    const bool steuerung = text.size() == 1 && (text[0] < 32 || text[0] == 127);
    if (steuerung) {
        if (text[0] == 13) {
            // Return: the window's handler grows the box by a line first.
            Fenstertextereignis(nullptr, event, bild);
            // The window's handler may have closed the box, and the object fetched above would
            // then no longer exist.
            if (!bild->Texttxnobjekt) return noErr;
        }
        EventRecord er;
        if (Tastenereignis(event, er)) TXNKeyDown(objekt, &er);
    } else {
        // Replaces the current selection; when both offsets are equal, the text is inserted at the
        // caret. The length passed is in bytes, not units.
        TXNOffset anfang = 0, ende = 0;
        TXNGetSelection(objekt, &anfang, &ende);
        TXNSetData(objekt, kTXNUnicodeTextData, text.data(), text.size() * sizeof(UniChar), anfang, ende);
    }
    PrvTXNDraw(objekt, bild->Texttxnframe);
    return noErr;
}

// Limits instead of wrapping: 40000 becomes 32767, where a plain cast would give a negative size.
SInt16 TextBoxKurz(SInt64 v) { return SInt16(std::clamp<SInt64>(v, -32768, 32767)); }

}  // namespace

// Opens a box with the image's font, size, style and colours, filled with the given text if there
// is one. Does nothing unless the Unicode input preference is on and the image has a window.
void Bildaddtext(Bildrec* bild, const Rect& rect, const Str255& text, CFStringRef unicodetext) {
    if (!bild || !Einstellung(&Parameterrec::Editunicodeinput) || !bild->Bildfenster) return;
    // An open box is committed first, otherwise its text would be lost when the object is
    // replaced.
    if (bild->Texttxnobjekt) Bildremovetext(bild, true, nullptr, true);
    // The old handler must go before a new one is installed, or both would insert each typed
    // character.
    if (bild->Texteventhandlerinstalliert && bild->Texteventhandlerref) RemoveEventHandler(bild->Texteventhandlerref);
    bild->Texteventhandlerref = nullptr;
    Prvinstalltexteventhandler(bild->Bildfenster, NewEventHandlerUPP(Textboxhandler), &bild->Texteventhandlerref, bild);
    bild->Texteventhandlerinstalliert = bild->Texteventhandlerref != nullptr;

    Prvsetportvonwindow(bild->Bildfenster);
    // The box is drawn at screen size, so the font follows the vertical zoom: a real size of 12 at
    // zoom 2 gives 24. The result is at least 1.
    const SInt32 groesse = std::max<SInt32>(
        1, pv::tools::Naechste(double(Getrealfontsize(bild, bild->Textgroesse)) *
                               (bild->Zoomfaktory > 0 ? bild->Zoomfaktory : 1.0)));
    TextFont(SInt16(bild->Textschriftindex & 0xFFFF));
    TextSize(TextBoxKurz(groesse));
    Textstilsetzen(bild->Textstil);
    Style stil = normal;
    Textstilholen(bild->Textstil, stil);
    PrvTXNNewStyledObject(bild->Texttxnobjekt, bild->Texttxnframe, bild->Bildfenster, rect, rect, TextBoxKurz(groesse),
                          SInt16(bild->Textschriftindex & 0xFFFF), stil, bild->Vordergrundfarbe,
                          bild->Hintergrundfarbe);
    // Puts the port's text settings back to the defaults so that later drawing in the window does
    // not inherit the box's font.
    TextFont(0);
    TextSize(0);
    TextFace(normal);
    if (!bild->Texttxnobjekt) return;
    // The Pascal string holds its length in byte 0 and its characters from byte 1. Without either
    // text the box opens empty.
    if (unicodetext || text[0] > 0)
        PrvTXNSetText(bild->Texttxnobjekt, bild->Texttxnframe, text.data + 1, text[0], unicodetext);
    PrvTXNActivate(bild->Texttxnobjekt, bild->Texttxnframe);
    PrvTXNDraw(bild->Texttxnobjekt, bild->Texttxnframe);
}

// Closes the box; with `commit` its text is kept, without it the text is dropped. A given
// `unicodetext` takes the place of the box's text and also works when no box is open.
void Bildremovetext(Bildrec* bild, bool commit, CFStringRef unicodetext, bool mayuselayer) {
    if (!bild || (!unicodetext && !bild->Texttxnobjekt)) return;
    OSStatus status = noErr;
    if (commit) {
        Str255 text;
        CFStringRef unicode = nullptr;
        if (unicodetext) {
            unicode = unicodetext;
            // Retained so that the one release further down balances this branch as well as the
            // other, where the reference comes from the text object.
            CFRetain(unicode);
            PrvCFStringToPString(unicode, text.data, 0);
        } else {
            PrvTXNGetText(bild->Texttxnobjekt, bild->Texttxnframe, text, &unicode);
        }
        // Empty text creates neither a layer nor an undo level.
        if (CFStringGetLength(unicode) > 0) {
            Layerrec eintrag{};
            eintrag.Layerbenutzt = 1;
            eintrag.Layersichtbar = 1;
            eintrag.Layertext = text;
            eintrag.Layerrect = bild->Textboxrect;
            eintrag.Layerfont = bild->Textschriftindex;
            eintrag.Layerausrichtung = bild->Textausrichtung;
            eintrag.Layerstil = bild->Textstil;
            eintrag.Layergroesse = bild->Textgroesse;
            eintrag.Layertextfarbe = bild->Vordergrundfarbe;
            eintrag.Layerfuellfarbe = bild->Hintergrundfarbe;
            eintrag.Layerfuellen = Einstellung(&Parameterrec::Edittexttoolfillbackground) ? 1 : 0;
            bool inlayer = false;
            if (mayuselayer) {
                if ((bild->Bildtiefe == 32 && Einstellung(&Parameterrec::Editlayercreationactive)) ||
                    bild->Textlayerbearbeiten)
                    Bildretten(bild, kUndotexttext, kUndoinhaltlayer, true);
                // -1 means that no layer is available. Editing reuses the current layer, while a
                // new one is the last in the list. Index 0 is not accepted as a target, so such
                // text is drawn into the pixels instead.
                SInt32 ziel = -1;
                if (bild->Textlayerbearbeiten) ziel = bild->Aktlayer;
                else if (Pvaddlayer(bild, true)) ziel = bild->Layeranzahl - 1;
                if (ziel >= 1 && bild->Layerliste && ziel < bild->Layeranzahl) {
                    Layerrec& l = bild->Layerliste[ziel];
                    // The old string is released and the name set aside before the assignment
                    // overwrites the whole entry; afterwards the old reference could not be
                    // reached.
                    if (l.Layertextcf) CFRelease(l.Layertextcf);
                    const Str255 name = l.Layername;
                    l = eintrag;
                    l.Layername = name;
                    l.Layersichtbar = 1;
                    CFRetain(unicode);  // strings are immutable: the entry shares this one
                    l.Layertextcf = unicode;
                    inlayer = true;
                }
            }
            if (!inlayer) {
                Bildretten(bild, kUndotexttext, kUndoinhaltpixel, true);
                // The temporary entry merely borrows the string while it is drawn, so the pointer
                // is cleared without a release.
                eintrag.Layertextcf = unicode;
                if (!pv::layers::Layereinzeichnen(bild, eintrag)) status = memFullErr;
                eintrag.Layertextcf = nullptr;
            }
            if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
        }
        if (unicode) CFRelease(unicode);
    }
    // Comes after the commit, which still reads the text from this object.
    if (bild->Texttxnobjekt) {
        PrvTXNDeleteObject(&bild->Texttxnobjekt);
        bild->Texttxnframe = 0;
        if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
    }
    // Shown after the box is gone and the string released.
    if (status != noErr) Systemalrtausfuehren(SInt16(status), bild->Dateispec.name, 0);
    // Reset last, since the commit above reads it to choose between the edited layer and a new
    // one.
    bild->Textlayerbearbeiten = false;
}

void Bilddraweditfield(Bildrec* bild) {
    if (bild && bild->Texttxnobjekt) PrvTXNDraw(bild->Texttxnobjekt, bild->Texttxnframe);
}
