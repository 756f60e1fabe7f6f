// The temporary preview store of a browser window: one file in the private
// temporary folder, named "PV-Icon-<n>.cache" (n the tick count modulo
// 1024), made exclusively with mode 0600 on first use, to which the window
// appends one record per thumbnail and from which it draws them again. A
// record: width, height and row bytes (signed 32-bit, native byte order),
// then row bytes x height bytes of 32-bit pixels (alpha, red, green, blue),
// top row first. The store is never read on another machine.
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "records/BrowserRecords.h"

// Creates and opens the store. An existing file of that name is never
// opened: creation then fails, is logged, and the window works without a
// store.
void Browsertempgenerieren(Browserrec* browser);
// True when the store exists; when it does not, creation was not tried
// since the last deletion and `create` is set, creates it first.
bool Browsertempmoeglich(Browserrec* browser, bool create);
// Closes and deletes the store.
void Browsertemploeschen(Browserrec* browser);

namespace pv::browser {

inline constexpr SInt32 kVorschaukopf = 12;

// One preview read back from the store.
struct Vorschaubild {
    SInt32 breite = 0, hoehe = 0, zeilenbytes = 0;
    std::vector<UInt8> pixel;  // zeilenbytes x hoehe bytes
};

// Appends a record of the pixels (rows of rowBytes bytes, at least 4 x width)
// to the store, creating it when needed. offset and length are 0 first; on
// success offset is the record's position and length rowBytes x height.
// False when there is no store, the record would not fit the 32-bit
// positions, or the write failed.
bool Vorschauanhaengen(Browserrec* browser, SInt32 width, SInt32 height, SInt32 rowBytes, const UInt8* pixels,
                       SInt32& offset, SInt32& length);

// Reads the record at offset from the open store descriptor. The header is
// checked against the store's length and the entry's length before anything
// is allocated: the sizes must be positive, row bytes at least 4 x width,
// row bytes x height equal to `length`, and the record must lie inside the
// file. False (image left empty) otherwise.
bool Vorschaulesen(int fd, SInt32 offset, SInt32 length, Vorschaubild& image);

// The entry's stored preview from the browser's store.
bool Eintragsvorschaulesen(Browserrec* browser, const Browserdateirec& entry, Vorschaubild& image);

}  // namespace pv::browser
