// The layer records of Photoshop documents and the choice of the layers to
// open. The layer info block (behind its 32-bit length) holds the layer
// count (16-bit, negative when the first alpha channel is the merged
// image's transparency), one record per layer, then the layers' channel data
// in record order:
//   top, left, bottom, right (32-bit each); channel count (16-bit); per
//   channel its id (16-bit: 0 to 3 colour, -1 transparency, -2 mask) and its
//   data length (32-bit; 64-bit in large documents, version 2); blend signature and mode key (4 bytes each);
//   opacity, clipping, flags, filler (1 byte each); extra data length
//   (32-bit), inside it the mask data (32-bit length, rectangle, default
//   colour, flags), the blending ranges (32-bit length), the name (a
//   Pascal string padded to four bytes) and tagged blocks ("8BIM" or
//   "8B64", key, 32-bit length, data), among them the section divider
//   that makes layer groups.
#pragma once

#include <bitset>
#include <cstddef>
#include <span>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

namespace pv::psd {

inline constexpr SInt32 kMaxebenen = 200;         // more layers: none is read
inline constexpr SInt32 kMaxebenenkanaele = 20;   // a layer with more ends the reading

struct Psdebenerec {
    SInt32 oben = 0, links = 0, unten = 0, rechts = 0;
    SInt32 kanalanzahl = 0;
    SInt16 kanalid[kMaxebenenkanaele] = {};
    UInt64 kanallaenge[kMaxebenenkanaele] = {};
    OSType blendsignatur = 0;
    OSType blendmodus = 0;
    SInt32 deckkraft = 255;
    SInt32 clipping = 0;
    SInt32 flags = 0;  // bit 1: hidden
    bool hatmaske = false;
    SInt32 maskenrect[4] = {};
    SInt32 maskenfarbe = 0;
    SInt32 maskenflags = 0;
    Str255 name;
    // The section divider of the layer's tagged blocks ('lsct' or 'lsdk'):
    // 0 a layer, 1 or 2 the record of an open or closed group (it follows
    // the group's layers, its flags and opacity are the group's), 3 the
    // end marker below the group's layers.
    SInt32 abschnitt = 0;
    // The blend mode key the section divider gives the group (0: none; then
    // the record's own key holds). 'pass' lets the group's layers blend with
    // what lies below it one by one; any other mode composites the group on
    // its own first and blends the result.
    OSType gruppenmodus = 0;
};

// Whether each layer shows: visible itself and inside no hidden group.
std::vector<bool> Ebenensichtbar(const std::vector<Psdebenerec>& ebenen);
// The blend mode of a group's record: the section divider's key, else the
// record's own.
OSType Gruppenblendmodus(const Psdebenerec& gruppe);

// Reads the layer records of a layer info block (without its length); the
// reading stops at the first record that does not fit or has a channel count
// outside 1 to 20 (the records before it count), and reads none when there
// are more than 200. `kanaldaten` is the offset in the block where the
// channel data of the first layer starts. `gross`: a large document
// (version 2), whose channel lengths take 64 bits.
std::size_t Ebenenlesen(std::span<const UInt8> info, std::vector<Psdebenerec>& ebenen, std::size_t& kanaldaten,
                        bool gross = false);

// The layer choice (dialog 415): one row per layer and a last row for the
// merged image (index `l`); the rows of `satz` start selected and the
// selection becomes the new set. With "open psd for all" on, the set
// remembered for the program's run is taken without asking; before any
// choice was remembered the dialog asks.
void Ebenenauswahldialog(const std::vector<Psdebenerec>& ebenen, SInt32 l, std::bitset<256>& satz, SInt32 modus);

// The layer set remembered for the program's run; whether one was
// remembered yet; forgetting it (the state at the program's start).
std::bitset<256> Gemerkteebenen();
void Ebenenmerken(const std::bitset<256>& satz);
bool Ebenengemerkt();
void Ebenenvergessen();

}  // namespace pv::psd
