// Text layers of a 32-bit image: editable texts that lie above the image's
// own pixels until they are merged into them. The layer table
// (Bildrec::Layerliste) has room for kLayermaxanzahl entries; entry 0 stands
// for the image's own pixels and is never rendered, entries 1 to
// Layeranzahl - 1 are text layers drawn in that order. The text tool commits
// a typed text into a new layer when "edit layer creation active" is on; the
// image window draws the visible layers over the image; saving renders them
// into the pixels it writes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bridges/PrvLongRect.h"
#include "platform/MacTypes.h"
#include "platform/corefoundation/CFString.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

struct Layerrec {
    UInt8 Layerbenutzt;          // 1 once the entry is made
    UInt8 Layersichtbar;         // shown and rendered
    Str255 Layername;
    Str255 Layertext;            // the text of a layer without Unicode text (Mac Roman)
    CFStringRef Layertextcf;     // the Unicode text; owned by the entry
    PrvLongRect Layerrect;       // the text box in image pixels
    SInt32 Layerfont;
    SInt32 Layerausrichtung;     // 0 left, 1 centred, 2 right
    SInt32 Layerstil;            // style flags
    double Layergroesse;         // points
    RGBColor Layertextfarbe;
    RGBColor Layerfuellfarbe;
    UInt8 Layerfuellen;          // the box is filled behind the text
};

// Adds a text layer with the image's current text attributes (and, with
// `aktivieren`, makes it current). False without a change for images below
// 32 bits or with layer creation off; alert 283 and false when the table is
// full.
bool Pvaddlayer(Bildrec* bild, bool aktivieren);

// Makes layer `index` current and visible; the text tool's attributes and
// "edit texttool fill background" follow it.
void Pvactivatelayer(Bildrec* bild, SInt32 index);

// Removes one entry (with an undo level when asked).
void Pvremovelayer(Bildrec* bild, SInt32 index, bool mitundo);

// Frees the layer table and every entry's text.
void Pvdeletelayers(Bildrec* bild);

// The visible text layers over the image in its window (the current port is
// the window's, clipped to the image area).
void Textlayersausgeben(Bildrec* bild);

// Renders every visible text layer into the image's pixels and alpha
// channel; the layers stay.
void Pvcreateflattenbackground(Bildrec* bild);

// Renders the layers into the pixels and frees them; `alphabehalten` 0 also
// removes the alpha channel. The undo levels are discarded.
void Flattenlayer(Bildrec* bild, SInt32 alphabehalten);

// Kept for its callers; stores nothing.
void Pvstorecurrentlayer(Bildrec* bild);

namespace pv::layers {
// The UTF-8 text of an entry: its Unicode text when it has one, else its
// Mac Roman text.
std::string Layertextutf8(const Layerrec& layer);
// The colour layer of one entry rendered as it lies over the image (32 bits,
// the size of its rectangle); nil when it cannot be made or the rectangle is
// empty. `maske` (may be nil) receives the text's mask for the alpha
// channel (black where the entry covers the image).
GWorldPtr Layerrendern(Bildrec* bild, const Layerrec& layer, GWorldPtr* maske);

// Draws one entry (visible or not) into the image's pixels and, for a
// Unicode entry or with "edit draw in alpha channel", its alpha channel;
// false when a scratch buffer could not be made.
bool Layereinzeichnen(Bildrec* bild, const Layerrec& layer);

// For the time of a save: renders the visible layers into the pixels (and
// alpha channel) the writers take, and puts the image's own pixels back when
// it goes, so the layers stay editable over unchanged pixels afterwards.
// Nothing happens without text layers.
class Geflachtfuerspeichern {
public:
    explicit Geflachtfuerspeichern(Bildrec* bild);
    ~Geflachtfuerspeichern();
    Geflachtfuerspeichern(const Geflachtfuerspeichern&) = delete;
    Geflachtfuerspeichern& operator=(const Geflachtfuerspeichern&) = delete;

private:
    Bildrec* bild_ = nullptr;
    GWorldPtr pixel_ = nullptr;
    GWorldPtr alpha_ = nullptr;
    GWorldPtr pixelpuffer_ = nullptr;  // the buffers the copies belong to
    GWorldPtr alphapuffer_ = nullptr;
};

// The image has text layers over its pixels.
bool Hatlayer(const Bildrec* bild);
// A turn or mirror of the whole image turns the whole picture: the text
// layers, laid out upright in their boxes, are drawn into the pixels and
// removed, so that they turn with them. Nothing with a selection (only the
// selection turns) or without layers. The caller saves the undo level first
// with Geometrieundoinhalt, so undoing brings the layers back editable.
void Layerfuerganzbildeinrechnen(Bildrec* bild);
// The undo content of such a command: `inhalt` with the layer table when
// the image has layers.
SInt32 Geometrieundoinhalt(const Bildrec* bild, SInt32 inhalt);

// The stored form of the layer table for an undo level: the count, the
// current index and each entry field by field (UTF-8 for the Unicode text).
std::vector<UInt8> Layertabelleschreiben(const Bildrec* bild);
// Replaces the image's table with the stored one; false (and the table kept)
// when the bytes are not a stored table.
bool Layertabellelesen(Bildrec* bild, const UInt8* daten, std::size_t laenge);
}  // namespace pv::layers
