// The before and after previews of the adjustment dialogs (brightness and
// contrast, levels, colour depth, median, threshold, gamma, sharpen, the
// user-defined filter, unsharp mask and local contrast). Each such dialog
// has three user items of 130 x 130 pixels: item 3 shows a part of the image
// as it is, item 4 the same part with the dialog's current settings applied
// and item 5 the whole image reduced with a frame around the part shown. A
// zoom slider (1 to 5 times, "edit zoom value") magnifies the part;
// dragging in item 5 moves it. With "edit fullscreen preview" on and screen
// copies made for the image window, the window shows the adjustment too.
//
// The calling dialog owns a Reglerrec from before it opens until after it
// closes, makes it the dialog window's reference constant, calls
// Useritemsreglervorbereiten after opening and Useritemsreglerfreigeben
// before closing, and gives selection pixels back itself. The previews
// never change the image.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

struct Bildrec;

inline constexpr SInt16 kReglerfeld = 130;        // side of the preview areas
inline constexpr SInt16 kReglerslidercdef = 49;   // slider with live feedback
inline constexpr SInt16 kReglervorheritem = 3;
inline constexpr SInt16 kReglernachheritem = 4;
inline constexpr SInt16 kReglernavigatoritem = 5;

// Kinds of adjustment.
enum : SInt16 {
    kReglerhelligkeit = 0,
    kReglerlevels = 1,
    kReglerfarbtiefe = 2,
    kReglermedian = 3,
    kReglerschwelle = 4,
    kReglergamma = 5,
    kReglerschaerfen = 6,
    kReglerbenutzerfilter = 7,
    kReglerunscharf = 8,
    kReglerlokalkontrast = 9,
};

struct Reglerrec {
    SInt16 art = 0;
    Rect ausschnitt{};               // the part shown, in the working pixels
    ControlRef regler[10]{};         // the dialog's adjustment sliders
    UInt8 erweitert = 0;             // kind 0: separate sliders per channel
    double navigatorskala = 1;       // 130 / larger side, at most 1
    Rect vorherrect{}, nachherrect{};
    UserItemUPP itemprozeduren[3]{};
    SInt32 levelsschwarz = 0, levelsweiss = 255;
    double levelsgamma = 1;
    RGBColor palette[257]{};         // kind 2's preview palette
    Bildrec* bild = nullptr;
    SInt32 breite = 0, hoehe = 0, tiefe = 0;  // of the working pixels
    GWorldPtr arbeitspixel = nullptr;  // the selection's pixels or the image's own
    ControlRef zoomregler = nullptr;
    SInt32 zoomitem = 0;
    GWorldPtr auswahlpuffer = nullptr, auswahlalpha = nullptr;  // from Pvgetselectiondata
    bool auswahlkopie = false;
};

void Useritemsreglervorbereiten(Bildrec* bild, DialogRef dialog, Reglerrec* rec, SInt32 zoomitem);
void Useritemsreglerfreigeben(Reglerrec* rec);

// Draw procedures of items 3, 4 and 5 (the record is the dialog window's
// reference constant). The dialogs call Nachheruseritem whenever a setting
// changes.
void Vorheruseritem(DialogRef dialog, DialogItemIndex item);
void Nachheruseritem(DialogRef dialog, DialogItemIndex item);
void Vollbilduseritem(DialogRef dialog, DialogItemIndex item);
// Action procedure of the zoom slider (its reference constant the record).
void Zoomaction(ControlRef regler, ControlPartCode teil);
// A press in item 5: the part follows the mouse until it is released.
void Ausschnittverschieben(DialogRef dialog, Reglerrec* rec);
// Redraws item 4 with the dialog's port current; the port is given back.
void Nachherneuzeichnen(DialogRef dialog);
// The control under a mouse-down in the dialog (nullptr when none), with the
// point in the dialog's coordinates and the part hit.
ControlRef Dialogcontrolunter(DialogRef dialog, const EventRecord& event, Point* ort, ControlPartCode* teil);
// Tracks a slider of a dialog with its live action, which runs once more
// after the release so that the last position counts; the dialog's port is
// current meanwhile and given back after.
void Reglerverfolgen(ControlRef regler, Point ort, ControlPartCode teil, ControlActionUPP action);
// Window preview of the simple brightness and contrast dialog.
void Helligkeitfullscreenchange(DialogRef dialog);
// The ten brightness and contrast values: the ten sliders when extended,
// else slider 1 three times, slider 4 three times, 100 and three zeros.
void Reglerauslesen(const Reglerrec* rec, SInt32 werte[10]);

SInt16 Getslidercdefwithticks();
SInt16 Getslidercdefwith2ticks();
SInt16 Getslidercdefwithticksvalues();

namespace pv::processing {
// The rectangle (in the item's coordinates) where a part of w x h pixels is
// drawn at zoom z in the 130 x 130 area whose top left is (links, oben).
Rect Reglerplatzierung(SInt16 links, SInt16 oben, SInt32 w, SInt32 h, SInt32 zoom);
// The part of the visible part that the 130 x 130 area shows at the zoom.
Rect Gezeigterteil(const Rect& ausschnitt, SInt32 zoom);
}  // namespace pv::processing
