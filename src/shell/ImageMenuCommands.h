// The routines of the Edit, Image, Colors and Effects menus and of their
// submenus, as the menu dispatch (shell/MenuDispatch.h) hands them a
// command: each gets the front-window context, the item and the choosing
// event's modifiers. A command whose window kind is not in front does
// nothing; a command whose work this version cannot do tells the user so in
// the "not available" alert.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;
struct Menuekontext;

void Bildverschiebenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 131: image shift
void Effektemenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);          // 132: Effects menu
void Invertierenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);      // 138: invert submenu
void Spiegelnmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);         // 139: mirror submenu
void Rastermenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);           // 140: dither submenu
void Filtermatrixmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);     // 142: filter matrices
void Farbraummenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);         // 144: colour space
void Kanalmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);            // 148: channels and frames
void Bearbeitenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);       // 161: Edit menu
void Bildmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);             // 162: Image menu
void Farbenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);           // 164: Colors menu
void Drehenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);           // 165: rotate submenu
void Groessemenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);          // 166: size submenu
void Kopierenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);         // 167: Copy submenu
void Einsetzenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);        // 168: Paste submenu
void Farbenblindheitmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 169: colour blindness
void Loeschenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);         // 171: Clear submenu
void Farbtiefemenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);        // 173: depths of deep images
void Alphakanalmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);       // 198: alpha channel
void Farbmodusmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);        // 199: colour mode

namespace pv::shell {
// The image has a selection.
bool Hatmarkierung(const Bildrec* bild);
// Arms the image's special click mode (tools/SpecialFunctions.h): the next
// click in its window carries the function out. Mode 5 (unskew) also places
// the four handles: the last unskew's corners where they lie inside the
// image, else the thirds of the image.
void Klickmodusstarten(Bildrec* bild, SInt32 modus);
}  // namespace pv::shell
