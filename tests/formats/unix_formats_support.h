// Test support for the Unix-format and icon tests: a reader's result as a
// record, the pixels of a record, files made and judged by netpbm (its
// output unpacked from PAM by ImageMagick) and by ImageMagick.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/reader_result.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace pvunix {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;
using Leser = std::function<bool(Bildrec*, Ptr, SInt32)>;

using Gelesen = pvtest::Gelesen;

// The decoding of a netpbm converter's output (`programm` and its
// arguments, the file last), unpacked by ImageMagick; empty on failure.
inline pvtest::Rgbabild Netpbm(std::vector<std::string> argumente, const fs::path& datei, const fs::path& ordner) {
    const fs::path pam = ordner / (datei.filename().string() + ".netpbm.pam");
    argumente.push_back(datei.string());
    if (!pvtool::Ausfuehren(argumente, pam.string())) return {};
    return pvtest::ImageMagickRgba(pam, ordner);
}

inline bool Werkzeugeda(std::initializer_list<const char*> programme) {
    for (const char* p : programme)
        if (!pvtool::Vorhanden(p)) return false;
    return true;
}

// The record's picture with the alpha channel's opacity also at the
// indexed depths.
inline pvtest::Rgbabild Mitalpha(const Bildrec* r) {
    pvtest::Rgbabild b;
    b.breite = r->Bildbreite;
    b.hoehe = r->Bildhoehe;
    pvtest::Bildpunktedurchgehen(r, [&](SInt32, SInt32, const pvtest::Bildpunkt& p) {
        b.rgba.insert(b.rgba.end(), {p.rot, p.gruen, p.blau, p.deckung});
    });
    return b;
}

// The record's picture with every alpha value made opaque.
inline pvtest::Rgbabild Deckend(pvtest::Rgbabild b) {
    for (std::size_t i = 3; i < b.rgba.size(); i += 4) b.rgba[i] = 255;
    return b;
}

}  // namespace pvunix
