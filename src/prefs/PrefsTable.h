// The key table of the main preference record: which key stores which field
// of Parameterrec, in which kind, where the field lies in the record's stored
// image and what its default is. The reader, the writer, the defaults and the
// image serialiser are all driven by this one table.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/MacTypes.h"
#include "prefs/Parameterrec.h"

namespace pv::prefs {

// The kind of value a key holds in the preference store.
enum class Storedkind : UInt8 {
    Long,    // a number read as a signed 32-bit integer
    Double,  // a number read as a 64-bit floating-point value
    String,  // a text (Mac Roman inside the program)
    Data,    // bytes; the key carries the data suffix
};

// The kind of the field in the record.
enum class Fieldkind : UInt8 {
    Int32,      // SInt32
    Flag,       // UInt8 holding 0 or 1
    Int16,      // SInt16
    Character,  // UInt8
    Point,      // Point: vertical, then horizontal
    Double,     // double
    Fixed,      // Fixed, 16.16
    Colour,     // RGBColor
    Code,       // OSType, first character most significant
    Text,       // Str255
    Bytes,      // a record or array stored as data (see Datalayout)
    Marker,     // the validity marker "universal prefs valid"; no field
};

// The layout of a Bytes field, in memory and in its stored form (numbers
// little-endian). The number of elements follows from the field's length.
enum class Datalayout : UInt8 {
    None,           // not a Bytes field
    Textrec,        // Textrec records of 12 bytes
    Rect,           // Rect: top, left, bottom, right
    Int32s,         // SInt32 values
    UInt16s,        // UInt16 values
    Points,         // Point values, vertical first
    Colours,        // RGBColor values
    Infoselection,  // one Infoselection of 260 bytes
    Hpglsettings,   // one Hpglsettings of 156 bytes
    Strings,        // Str255 values of 256 bytes
};

enum class Defaultkind : UInt8 {
    Zero,     // the zero-filled record stands
    Number,   // `value`, an integer (a colour, flag, int16 … field takes it as such)
    Real,     // `value` for a double or fixed field
    Colour,   // `value` is 0xRRGGBB; each component becomes its byte times 257
    Code,     // `text` holds the four characters
    Text,     // `text` is the default text
    Page,     // set by the defaults of preferences page `page` (Standardwerte)
    Special,  // worked out by Standardsetzen itself (screen size, fonts, arrays …)
    Marker,   // the validity marker: always 1
};

// The texts are held in the row itself, not pointed at: the table then
// holds no address and is read-only data of the program's file, which the
// dynamic loader neither relocates nor copies at start.
struct KeyRow {
    SInt16 number;           // position in the order of writing and reading; 1 is the marker
    char key[48];            // the key text (a Data key gets the suffix appended)
    char ownKey[24];         // for the second field of a shared key text: the key it is stored
                             // under; empty for the others
    Storedkind stored;
    Fieldkind kind;
    Datalayout layout;
    SInt32 offset;           // first byte in the stored image (-1 for the marker)
    SInt32 length;           // bytes in the stored image
    std::size_t member;      // offsetof(Parameterrec, field)
    std::size_t memberSize;  // sizeof the field in memory
    Defaultkind defaultKind;
    double value;            // default number, real or colour
    char text[8];            // default text or code; empty when none
    SInt16 page;             // preferences page of a Page default
};

// Bytes of the stored image that no key stores. They travel with the record
// in environment files, so the image keeps them byte for byte.
enum class Gapkind : UInt8 {
    Raw,     // bytes as they are
    Int32s,  // SInt32 values of known use (version word, defaults of Standardsetzen)
};

struct ImageGap {
    SInt32 offset;
    SInt32 length;
    std::size_t member;
    std::size_t memberSize;
    Gapkind kind;
};

// A default of a preferences page that is a plain value of one field.
struct PageDefault {
    SInt16 page;
    SInt16 number;  // row number in the key table
    double value;
};

// Every row, in writing and reading order (row i has number i + 1).
std::span<const KeyRow> KeyTable();
// The unstored parts of the image, in image order.
std::span<const ImageGap> ImageGaps();
// Plain-value page defaults, by page.
std::span<const PageDefault> PageDefaults();

// The row of a key text (the first of a shared text); nullptr when unknown.
const KeyRow* FindKeyRow(std::string_view key);

// The field of a row inside a record.
inline void* FieldAddress(Parameterrec& rec, const KeyRow& row) {
    return reinterpret_cast<unsigned char*>(&rec) + row.member;
}
inline const void* FieldAddress(const Parameterrec& rec, const KeyRow& row) {
    return reinterpret_cast<const unsigned char*>(&rec) + row.member;
}

}  // namespace pv::prefs
