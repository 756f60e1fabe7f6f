#include "formats/core/SaveOptions.h"

#include "formats/core/QuickTimeHelpers.h"
#include "formats/core/SaveOptionsStandIns.h"
#include "foundation/DialogItems.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "windows/Bildrec.h"

namespace {

enum : SInt16 {
    kAllgemeinok = 1,
    kAllgemeinabbrechen = 2,
    kAllgemeinwahl1 = 3,
    kAllgemeinwahl2 = 4,
    kAllgemeintext = 5,
};

SInt32& Allgemeinposition() { return G_dialogposptr->pos[kOptionenallgemeinposslot]; }

// The generic dialog on a 16-bit preference: through a 32-bit local.
void Allgemeinkurz(SInt16 art, SInt16& feld) {
    SInt32 wert = feld;
    if (Optionenallgemein(art, wert, Allgemeinposition())) feld = SInt16(wert);
}

// The generic dialog on a 32-bit preference holding 1 or 2.
void Allgemeinlang(SInt16 art, SInt32& feld) { Optionenallgemein(art, feld, Allgemeinposition()); }

// The generic dialog on a 32-bit preference holding 0 or 1: raised by one
// for the dialog, lowered again after it.
void Allgemeinnullbasiert(SInt16 art, SInt32& feld) {
    SInt32 wert = feld + 1;
    if (Optionenallgemein(art, wert, Allgemeinposition())) feld = wert - 1;
}

}  // namespace

bool Optionenallgemein(SInt16 art, SInt32& wert, SInt32& position) {
    DialogRef dialog = Modalzeichnennoshow(kOptionenallgemeindialog, position);
    if (!dialog) return false;

    if (wert < 1) wert = 1;
    if (wert > 2) wert = 2;
    Str255 text;
    const SInt16 basis = SInt16(4 * art);
    PVGetIndString(text, kOptionenallgemeintexte, SInt16(basis + 1));
    SetWTitle(GetDialogWindow(dialog), text);
    PVGetIndString(text, kOptionenallgemeintexte, SInt16(basis + 2));
    ItemTextSetzen(dialog, kAllgemeintext, text);
    PVGetIndString(text, kOptionenallgemeintexte, SInt16(basis + 3));
    Controltextsetzen(dialog, kAllgemeinwahl1, text);
    PVGetIndString(text, kOptionenallgemeintexte, SInt16(basis + 4));
    Controltextsetzen(dialog, kAllgemeinwahl2, text);
    Radiobuttons(dialog, kAllgemeinwahl1, kAllgemeinwahl2, SInt16(wert + 2));
    ShowWindow(GetDialogWindow(dialog));

    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(dialog, item);
        if (item == kAllgemeinwahl1 || item == kAllgemeinwahl2)
            Radiobuttons(dialog, kAllgemeinwahl1, kAllgemeinwahl2, item);
    } while (item != kAllgemeinok && item != kAllgemeinabbrechen);

    const bool ok = item == kAllgemeinok;
    if (ok) {
        if (Controlstatusholen(dialog, kAllgemeinwahl1)) wert = 1;
        if (Controlstatusholen(dialog, kAllgemeinwahl2)) wert = 2;
    }
    ModalLoeschen(dialog, position);
    return ok;
}

bool Optionendialog(Bildrec* bild, SInt16 code, bool flag, bool nurauswahl) {
    if (!G_origingParameterPtr) return true;
    Parameterrec& p = *G_origingParameterPtr;
    switch (code) {
        case 1: Pictoptionen(bild, flag); break;
        case 3: Tiffoptionen(flag); break;
        case 4: Gifoptionen(false, flag); break;
        case 5: Allgemeinkurz(kAllgemeiniff, p.Saveiffmethod); break;
        case 7: Allgemeinlang(kAllgemeinimg, p.Saveimgmethod); break;
        case 8: Startscreenoptionen(); break;
        case 9: Bmpoptionen(); break;
        case 10: Allgemeinkurz(kAllgemeintga, p.Savetgamethod); break;
        case kOptionencodejpeg:
            // A selection of an unchanged JPEG can be copied without recoding.
            if (nurauswahl && !flag && bild && bild->Jpegunveraendert) return Jpegverlustlosoptionen(bild);
            return Jpegoptionen(bild, flag, nurauswahl);
        case 12: Psdoptionen(); break;
        case 14: Epsoptionen(); break;
        case 15: Filmkompressionfestlegen(bild, flag); break;
        case 18:
        case 34: Pictresourceoptionen(bild, flag); break;
        case 19:
        case 20:
        case 21: Pnmoptionen(); break;
        case 22: Sgioptionen(); break;
        case 26: Pngoptionen(); break;
        case 28: Rawoptionen(); break;
        case 30: Allgemeinnullbasiert(kAllgemeinwmf, p.Savewmfmethod); break;
        case 32: Allgemeinlang(kAllgemeinxbm, p.Savexbmmethod); break;
        case 35: Asciioptionen(); break;
        case 39: Allgemeinlang(kAllgemeinvpb, p.Openvpbask); break;
        case 40: Iconoptionen(); break;
        case 41: Allgemeinlang(kAllgemeinmbm, p.Savembncompression); break;
        case 43: Palmoptionen(); break;
        case 44: Sliceoptionen(); break;
        case 46: Allgemeinlang(kAllgemeincel, p.Savecelmethod); break;
        case 50: Handyoptionen(bild, flag); break;
        case 51: Gifoptionen(true, flag); break;
        case 52: Allgemeinlang(kAllgemeinbld, p.Savebldmethod); break;
        case 56: Electricimageoptionen(); break;
        case 61: Swfoptionen(); break;
        case 65: Allgemeinlang(kAllgemeinyuv, p.Openyuvformat); break;
        case kOptionencodepgpf: return Optionenpgpf();
        case kOptionencodejpeg2000: return Jpeg2000optionen(bild, flag, nurauswahl);
        case kOptionencodesvg: return Svgoptionen();
        case kOptionencodersb: return Rsboptionen();
        case kOptionencodedds: return Ddsoptionen();
        case kOptionencodebytearray: return Bytearrayoptionen();
        case 83: Allgemeinnullbasiert(kAllgemeinwebclip, p.Openwebclip); break;
        default: break;
    }
    return true;
}
