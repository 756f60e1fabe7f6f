// A reader's result on a file held as the open routine holds it: a fresh
// record, freed at the end, and its picture as 8-bit RGBA.
#pragma once

#include <functional>
#include <vector>

#include "support/image_records.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace pvtest {

struct Gelesen {
    Bildrec* bild = nullptr;
    bool ok = false;
    Gelesen(const std::vector<UInt8>& datei, const std::function<bool(Bildrec*, Ptr, SInt32)>& lesen) {
        Dateiblock block(datei);
        Initbildptr(bild);
        ok = lesen(bild, block.block, block.laenge);
    }
    ~Gelesen() { Fensterinhaltloeschen(bild); }
    Gelesen(const Gelesen&) = delete;
    Gelesen& operator=(const Gelesen&) = delete;
    Rgbabild Bild() const {
        Rgbabild b;
        b.breite = bild->Bildbreite;
        b.hoehe = bild->Bildhoehe;
        b.rgba = Rgbapixel(bild);
        return b;
    }
};

}  // namespace pvtest
