// The browser's IPTC writer picks the place by the file's kind: a JPEG's
// segments, a TIFF's tags, a PNG's XMP packet, a camera raw file's XMP
// sidecar, otherwise the resource fork. Keywords dropped on each kind are
// written through it and read back with exiftool.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "metadata/IptcFields.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "support/external_tools.h"
#include "support/temp_dir.h"

namespace {

std::string Ausgabe(const std::vector<std::string>& argumente) {
    std::string aus;
    EXPECT_TRUE(pvtool::Ausfuehren(argumente, &aus));
    while (!aus.empty() && aus.back() == '\n') aus.pop_back();
    return aus;
}

TEST(IptcWriter, KeywordsReachEachKindOfFileInItsOwnPlace) {
    if (!pvtool::Vorhanden("/usr/bin/exiftool") || !pvtool::Vorhanden(pvtool::kConvert))
        GTEST_SKIP() << "exiftool or ImageMagick is missing";
    pvtest::TempDir dir;
    ASSERT_TRUE(dir.Made());
    const std::string ordner = dir.Path().string();
    struct Fall {
        const char* datei;
        bool bild;              // made by ImageMagick, else a few bytes
        const char* gelesen;    // what exiftool reads back, from which file
        const char* tag;
        std::vector<std::string> unveraendert;  // files whose bytes stay
    };
    const Fall faelle[] = {
        {"photo.jpg", true, "photo.jpg", "-IPTC:Keywords", {}},
        {"photo.tif", true, "photo.tif", "-IPTC:Keywords", {}},
        {"photo.png", true, "photo.png", "-XMP-dc:Subject", {}},
        {"shot.cr2", false, "shot.xmp", "-XMP-dc:Subject", {"shot.cr2"}},
    };
    Ptr liste = NewPtrClear(4 + 2 * 256);
    ASSERT_NE(liste, nullptr);
    const SInt32 zwei = 2;
    std::memcpy(liste, &zwei, 4);
    std::memcpy(liste + 4, "\x03sea", 4);
    std::memcpy(liste + 4 + 256, "\x04wave", 5);
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.datei);
        const std::string pfad = ordner + "/" + f.datei;
        if (f.bild) {
            ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "8x6", "xc:navy", pfad}));
        } else {
            pvtool::Schreiben(pfad, {'r', 'a', 'w'});
        }
        std::vector<std::vector<UInt8>> vorher;
        for (const std::string& n : f.unveraendert) vorher.push_back(pvtool::Lesen(ordner + "/" + n));
        FSSpec spec{};
        ASSERT_EQ(pv::files::PathToSpec(pfad, spec), noErr);
        EXPECT_EQ(SetFileKeyword(spec.name, spec.vRefNum, spec.parID, liste), noErr);
        EXPECT_EQ(Ausgabe({"/usr/bin/exiftool", "-s3", f.tag, ordner + "/" + f.gelesen}), "sea, wave");
        for (std::size_t i = 0; i < f.unveraendert.size(); ++i)
            EXPECT_EQ(pvtool::Lesen(ordner + "/" + f.unveraendert[i]), vorher[i]);
        if (f.bild) {
            std::string bild;
            EXPECT_TRUE(pvtool::Ausfuehren({"/usr/bin/identify", pfad}, &bild)) << "the image is still whole";
        }
    }
    DisposePtr(liste);
}

}  // namespace
