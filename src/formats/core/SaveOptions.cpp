/*
 * Picks the options dialog for a format code and lets it change the preferences. Formats with a
 * plain choice between two values share one dialog, Optionenallgemein, which works on a 32-bit
 * value of 1 or 2; three small adapters fit the differing preference fields to it. The other
 * formats have dialogs of their own, called from the switch in Optionendialog. The shared dialog
 * takes its position from a single slot, whichever format opens it.
 */
#include "formats/core/SaveOptions.h"

#include "prefs/SaveCodes.h"
#include "formats/core/FormatOptionDialogs.h"
#include "formats/core/JpegSaveOptions.h"
#include "formats/core/QuickTimeHelpers.h"
#include "foundation/DialogItems.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"

namespace {

// The two choices must stay consecutive and in this order, because Optionenallgemein turns value 1
// or 2 into an item number by adding 2.
enum : SInt16 {
    kAllgemeinok = 1,
    kAllgemeinabbrechen = 2,
    kAllgemeinwahl1 = 3,
    kAllgemeinwahl2 = 4,
    kAllgemeintext = 5,
};

// Returns a reference into the record behind G_dialogposptr, which must be set before a generic
// dialog is opened.
SInt32& Allgemeinposition() { return G_dialogposptr->pos[kOptionenallgemeinposslot]; }

// The generic dialog on a 16-bit preference: through a 32-bit local.
void Allgemeinkurz(SInt16 art, SInt16& feld) {
    // The dialog needs an SInt32 reference, which an SInt16 field cannot supply; the copy goes
    // back only after OK, so a cancel leaves the field as it was.
    SInt32 wert = feld;
    if (Optionenallgemein(art, wert, Allgemeinposition())) feld = SInt16(wert);
}

// The generic dialog on a 32-bit preference holding 1 or 2.
void Allgemeinlang(SInt16 art, SInt32& feld) { Optionenallgemein(art, feld, Allgemeinposition()); }

// The generic dialog on a 32-bit preference holding 0 or 1: raised by one
// for the dialog, lowered again after it.
void Allgemeinnullbasiert(SInt16 art, SInt32& feld) {
    // A stored 1 becomes 2 and selects the second choice; picking the first gives 1, stored as 0.
    // After a cancel the field keeps its value.
    SInt32 wert = feld + 1;
    if (Optionenallgemein(art, wert, Allgemeinposition())) feld = wert - 1;
}

}  // namespace

// Returns true only for OK. When the dialog cannot be made, it returns false with `wert`
// untouched.
bool Optionenallgemein(SInt16 art, SInt32& wert, SInt32& position) {
    DialogRef dialog = Modalzeichnennoshow(kOptionenallgemeindialog, position);
    if (!dialog) return false;

    // Outside 1 to 2 the sum `wert` + 2 below would miss the radio buttons: 0 would give item 2,
    // the cancel button, and 3 would give item 5, the text.
    if (wert < 1) wert = 1;
    if (wert > 2) wert = 2;
    Str255 text;
    // Each kind owns four consecutive strings: title, explanation, first and second choice. Kind 2
    // gives basis 8 and so strings 9 to 12.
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
    // Shown only now, with its texts and the selected button already in place.
    ShowWindow(GetDialogWindow(dialog));

    SInt16 item = 0;
    // A click on a choice only moves the selection; the loop runs on until OK or cancel.
    do {
        Modalwartenauftastenormal(dialog, item);
        if (item == kAllgemeinwahl1 || item == kAllgemeinwahl2)
            Radiobuttons(dialog, kAllgemeinwahl1, kAllgemeinwahl2, item);
    } while (item != kAllgemeinok && item != kAllgemeinabbrechen);

    const bool ok = item == kAllgemeinok;
    if (ok) {
        // The buttons are read while the dialog still exists, before ModalLoeschen.
        if (Controlstatusholen(dialog, kAllgemeinwahl1)) wert = 1;
        if (Controlstatusholen(dialog, kAllgemeinwahl2)) wert = 2;
    }
    ModalLoeschen(dialog, position);
    return ok;
}

// The result is true for an unknown code and after most dialogs, even cancelled ones, as their
// outcome is dropped; only the cases that return a call directly pass on that dialog's answer.
bool Optionendialog(Bildrec* bild, SInt16 code, bool flag, bool nurauswahl) {
    // Without a parameter record there is nothing to edit, and the reference below needs a valid
    // pointer.
    if (!G_origingParameterPtr) return true;
    Parameterrec& p = *G_origingParameterPtr;
    switch (code) {
        case kPictcode: Pictoptionen(bild, flag); break;
        case kTiffcode: Tiffoptionen(flag); break;
        case kGifcode: Gifoptionen(false, flag); break;
        case kIffcode: Allgemeinkurz(kAllgemeiniff, p.Saveiffmethod); break;
        case kImgcode: Allgemeinlang(kAllgemeinimg, p.Saveimgmethod); break;
        case kStartscreencode: Startscreenoptionen(); break;
        case kBmpcode: Bmpoptionen(); break;
        case kTgacode: Allgemeinkurz(kAllgemeintga, p.Savetgamethod); break;
        case kJpegcode:
            // A selection of an unchanged JPEG can be copied without recoding.
            if (nurauswahl && !flag && bild && bild->Jpegunveraendert) return Jpegverlustlosoptionen(bild);
            // Reached also without an image, with `flag` set, or when the whole image is meant.
            return Jpegoptionen(bild, flag, nurauswahl);
        case kPhotoshopcode: Psdoptionen(); break;
        case kEpsfcode: Epsoptionen(); break;
        case kFilmcode: Filmkompressionfestlegen(bild, flag); break;
        case kPictresourcecode:
        case kClippingcode: Pictresourceoptionen(bild, flag); break;
        case kPbmcode:
        case kPnmcode:
        case kPpmcode: Pnmoptionen(); break;
        case kSgicode: Sgioptionen(); break;
        case kPngcode: Pngoptionen(); break;
        case kRawcode: Rawoptionen(); break;
        // This field counts from 0, unlike those handed to Allgemeinlang.
        case kWmfcode: Allgemeinnullbasiert(kAllgemeinwmf, p.Savewmfmethod); break;
        case kXbmcode: Allgemeinlang(kAllgemeinxbm, p.Savexbmmethod); break;
        case kAsciicode: Asciioptionen(); break;
        case kVpbcode: Allgemeinlang(kAllgemeinvpb, p.Openvpbask); break;
        case kIconwandcode: Iconoptionen(); break;
        case kMbmcode: Allgemeinlang(kAllgemeinmbm, p.Savembncompression); break;
        case kPalmcode: Palmoptionen(); break;
        case kSlicecode: Sliceoptionen(); break;
        case kCelcode: Allgemeinlang(kAllgemeincel, p.Savecelmethod); break;
        case kNolcode: Handyoptionen(bild, flag); break;
        case kJifcode: Gifoptionen(true, flag); break;
        case kBldcode: Allgemeinlang(kAllgemeinbld, p.Savebldmethod); break;
        case kElectricimagecode: Electricimageoptionen(); break;
        case kSwfcode: Swfoptionen(); break;
        case kYuvcode: Allgemeinlang(kAllgemeinyuv, p.Openyuvformat); break;
        case kPgpfcode: return Optionenpgpf();
        case kJpeg2000code: return Jpeg2000optionen(bild, flag, nurauswahl);
        case kSvgcode: return Svgoptionen();
        case kRsbcode: return Rsboptionen();
        case kDdscode: return Ddsoptionen();
        case kBytearraycode: return Bytearrayoptionen();
        case kWebclipcode: Allgemeinnullbasiert(kAllgemeinwebclip, p.Openwebclip); break;
        default: break;
    }
    return true;
}
