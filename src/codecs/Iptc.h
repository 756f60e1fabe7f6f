// The IPTC record of an image (`Iptcrec`, held in the image's Iptcdaten
// handle) and its IPTC-IIM codec: reading record-2 datasets into the record
// and writing the record back as an IIM block.
//
// A text field is a nonrelocatable block whose size is the text's length (no
// terminator; nil when absent). A list is a handle of text blocks (Ptr) with
// its item count. The record owns every text, list and item. Texts are UTF-8
// once read (see the import conversion below).
#pragma once

#include <string>
#include <string_view>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Iptcrec {
    Ptr Caption;                      // 2:120
    Ptr Captionwriter;                // 2:122
    Ptr Headline;                     // 2:105
    Ptr Specialinstructions;          // 2:40
    Ptr Byline;                       // 2:80
    Ptr Bylinetitle;                  // 2:85
    Ptr Credit;                       // 2:110
    Ptr Source;                       // 2:115
    Ptr Objectname;                   // 2:05
    Ptr Datecreated;                  // 2:55, eight digits YYYYMMDD
    Ptr City;                         // 2:90
    Ptr State;                        // 2:95
    Ptr Country;                      // 2:101
    Ptr Reference;                    // 2:103, transmission reference
    Ptr Category;                     // 2:15
    Handle Supplementalcategories;    // 2:20, one dataset per item
    SInt32 Supplementalcategoryanzahl;
    SInt32 Urgency;                   // 2:10; -1 none, else the digit's value
    Handle Keywords;                  // 2:25
    SInt32 Keywordanzahl;
    Ptr Copyright;                    // 2:116
    Ptr Url;                          // web statement; never written to IIM
    SInt16 Reserve;                   // unused, zero
    SInt32 Rating;                    // 1..5, any other value: no rating
    Str31 Label;                      // colour label name
    Handle Contacts;                  // 2:118
    SInt32 Contactanzahl;
    Ptr Event;                        // 2:22
    Ptr Status;                       // 2:07
    Ptr Location;                     // 2:92
};

// The record a handle holds (nil for nil or a handle too small for it).
Iptcrec* Iptcrecholen(Handle iptc);

// Creates a zeroed record when the handle is nil (nil when memory runs out);
// in every case sets the urgency to -1. Returns the handle.
Handle Initiptchdl(Handle& iptc);
// Releases every text, every list item and list, then the record; the
// handle becomes nil. Nil does nothing.
void Iptchdlfreigeben(Handle& iptc);
// The same; the name the other subsystems use.
void Exitiptchdl(Handle& iptc);

// Parses an IPTC-IIM block into the record (created when nil). `modus` is the
// context kind (1 batch, 2 slideshow, 4 browser never ask), `dateiname` names
// the file in the prompt and the log. `nachfragen`: ask before a filled field
// is replaced; `ersetzen`: the block's values replace filled fields.
// `zusammenfuehrmodus` (the preference "save always confirm overwrite"): 1
// forces replacing on, 2 forces asking off, other values keep both flags.
void Anpaauswerten(const UInt8* daten, SInt32 laenge, Handle& iptc, SInt32 modus, const Str255& dateiname,
                   bool nachfragen, bool ersetzen, SInt32 zusammenfuehrmodus);
// The C modules' entries: fill only empty fields, never ask
// (PasANPAAuswerten); the block's values win (PVANPAAuswerten).
void PasANPAAuswerten(const UInt8* daten, SInt32 laenge, Handle& iptc);
void PVANPAAuswerten(const UInt8* daten, SInt32 laenge, Handle& iptc);

// Whether the value (`laenge` bytes at daten + position) is to replace the
// field's current text `aktuell`: blank and equal texts (trailing blanks
// aside, CR and LF alike) are not taken, an empty field always is; texts
// that differ are asked about in interactive contexts (dialog 4006) and kept
// in the others.
bool Anpaueberschreiben(Ptr aktuell, const UInt8* daten, SInt32 position, SInt32 laenge, SInt32 modus,
                        const Str255& feldname, const Str255& dateiname);

// The record as a new IPTC-IIM block, nil when the handle is nil or the
// record is empty. A record with supplemental categories and no category
// gets the category "NON".
Handle Iptcrecorderzeugen(Handle iptc);

// Reads `laenge` bytes at daten + position into a new text block in `text`
// (nothing for length 0 or a first byte 0), converted from Windows Latin-1 to
// UTF-8 when the import conversion is on and `istutf8` is false. The
// position is not advanced; the previous text is not released.
void Iptcstringholen(const UInt8* daten, SInt32& position, SInt32 laenge, Ptr& text, bool istutf8);
// Appends one item, read as by Iptcstringholen, to a list.
void Iptcarrstringholen(const UInt8* daten, SInt32& position, SInt32 laenge, Handle& liste, SInt32& anzahl,
                        bool istutf8);
// The same, the value cut to 255 bytes and not added when an equal item is
// already in the list.
void Iptclisteergaenzen(const UInt8* daten, SInt32& position, SInt32 laenge, Handle& liste, SInt32& anzahl,
                        bool istutf8);

namespace pv::iptc {
// A text field's bytes (empty for nil).
std::string Text(Ptr text);
// Item i (from 0) of a list; empty outside it.
std::string Listitem(Handle liste, SInt32 anzahl, SInt32 i);
// Replaces a text field by a copy of the bytes (nil for an empty text).
void Textsetzen(Ptr& feld, const std::string& text);
// Appends an item to a list (nothing for an empty text).
void Listeanhaengen(Handle& liste, SInt32& anzahl, const std::string& text);
// Releases every item and the list; the list becomes nil with count 0.
void Listeleeren(Handle& liste, SInt32& anzahl);
// A new list holding copies of the items of another (nil for none).
Handle Listekopieren(Handle liste, SInt32 anzahl, SInt32& neueanzahl);
}  // namespace pv::iptc

namespace pv::iptc::detail {
// Windows Latin-1 bytes as UTF-8, up to the first zero byte.
std::string Latin1zuutf8(std::string_view latin1);
// UTF-8 text in Mac Roman (`macroman`) or Windows Latin-1 for writing: bytes
// that are no valid UTF-8 stay as they are; a text with a character the
// target lacks becomes a question mark.
std::string Utf8zuziel(std::string_view utf8, bool macroman);
// Whether the bytes are valid UTF-8 (no overlong forms, no surrogates).
bool IstUtf8(std::string_view bytes);
}  // namespace pv::iptc::detail
