// The raw Photoshop reader: files whose description and colour table are
// '8BIM' resources of their resource fork and whose data fork holds the
// channel planes; every mode it reads, the refusals, and planes shorter than
// the description says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/core/LaterCoreReaders.h"
#include "formats/reader_messages.h"
#include "foundation/NewImage.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "support/image_records.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;

// Packs the five values as big-endian 16-bit numbers, ten bytes in the order the parameters have;
// 20 columns become the bytes 0, 20.
Bytes Beschreibung(int kanaele, int zeilen, int spalten, int tiefe, int modus) {
    Bytes b;
    for (int v : {kanaele, zeilen, spalten, tiefe, modus}) b.insert(b.end(), {UInt8(v >> 8), UInt8(v)});
    return b;
}

// Datei puts the planes and resources on disk and Lesen runs the reader on them. Both get the
// planes, so a test must pass the same bytes to each.
class RawPhotoshop : public testing::Test {
protected:
    // A file with the planes as data fork and the resources in its fork.
    FSSpec Datei(const std::string& name, const Bytes& planes, const Bytes* beschreibung, const Bytes* farben) {
        const std::string pfad = box_.Path("work/" + name);
        pvtest::FileSandbox::Write(pfad, std::string(planes.begin(), planes.end()));
        FSSpec spec = pvtest::FileSandbox::Spec(pfad);
        // With neither resource the file stays without a resource fork, which is the first case in
        // Refusals.
        if (!beschreibung && !farben) return spec;
        FSpCreateResFile(&spec, FourCC("8BIM"), FourCC("8BIM"), 0);
        const ResFileRefNum res = FSpOpenResFile(&spec, fsRdWrPerm);
        EXPECT_NE(res, kResFileNotOpened);
        // The description goes in as resource 1000 and the colour table as 1003; a null pointer
        // leaves that resource out.
        for (auto [id, b] : {std::pair{1000, beschreibung}, std::pair{1003, farben}}) {
            if (!b) continue;
            Handle h = NewHandle(Size(b->size()));
            std::memcpy(*h, b->data(), b->size());
            // From here the handle belongs to the open resource file, so it isn't disposed of
            // here; closing the file writes it out.
            AddResource(h, FourCC("8BIM"), SInt16(id), Str255());
        }
        CloseResFile(res);
        return spec;
    }
    // Owns the record: the destructor releases it even when a failed ASSERT leaves the test early.
    struct Ergebnis {
        bool ok = false;
        Bildrec* bild = nullptr;
        std::string meldung;
        ~Ergebnis() {
            if (bild) Fensterinhaltloeschen(bild);
        }
    };
    // The planes reach the reader as a memory block, while spec leads it to the resource fork. The
    // message collector must exist before the call, since its text is read right after.
    void Lesen(Ergebnis& e, const FSSpec& spec, const Bytes& planes) {
        pvtest::Dateiblock block(planes);
        Initbildptr(e.bild);
        Initfuerneuesbild(e.bild);
        pvtest::Messages meldungen;
        bool abgebrochen = false;
        e.ok = _8bimauspacken(e.bild, block.block, block.laenge, spec, 1, nullptr, abgebrochen);
        e.meldung = meldungen.Text();
    }
    // Gives four bytes a pixel, so the red of pixel i is at 4 * i + 1.
    Bytes Pixel(const Bildrec* b) {
        Bytes aus;
        pvtest::Bildpunktedurchgehen(b, [&](SInt32, SInt32, const pvtest::Bildpunkt& p) {
            aus.insert(aus.end(), {p.null, p.rot, p.gruen, p.blau});
        });
        return aus;
    }
    pvtest::FileSandbox box_;
};

TEST_F(RawPhotoshop, ModesFromTheResources) {
    // 2 x 1 pixels; planes of two bytes each.
    const Bytes vier = {10, 20, 30, 40, 50, 60, 255, 128};
    struct Fall {
        const char* name;
        Bytes beschreibung;
        Bytes planes;
        SInt16 tiefe;
        Bytes pixel;  // byte 0, red, green, blue per pixel
    };
    // RGB takes planes {10, 20}, {30, 40}, {50, 60} and leaves the last two bytes unused; as a
    // fourth channel they become byte 0. In CMYK each colour is scaled by the black sample: the
    // second pixel gives 20 * 128 / 255 = 10, then 20 and 30. Cut to {1, 2, 3}, green has only its
    // first sample and blue none.
    const std::vector<Fall> faelle = {
        {"rgb", Beschreibung(3, 1, 2, 8, 3), vier, 32, {0, 10, 30, 50, 0, 20, 40, 60}},
        {"rgb and alpha", Beschreibung(4, 1, 2, 8, 3), vier, 32, {255, 10, 30, 50, 128, 20, 40, 60}},
        {"cmyk, 255 no ink", Beschreibung(4, 1, 2, 8, 4), vier, 32, {0, 10, 30, 50, 0, 10, 20, 30}},
        {"grey", Beschreibung(1, 1, 2, 8, 1), {7, 9}, 8, {0, 7, 7, 7, 0, 9, 9, 9}},
        {"planes cut short read as 0", Beschreibung(3, 1, 2, 8, 3), {1, 2, 3}, 32, {0, 1, 3, 0, 0, 2, 0, 0}},
    };
    int n = 0;
    for (const Fall& f : faelle) {
        // A new name for each case keeps it from meeting the resource fork of an earlier one.
        const FSSpec spec = Datei("f" + std::to_string(n++) + ".raw", f.planes, &f.beschreibung, nullptr);
        Ergebnis e;
        Lesen(e, spec, f.planes);
        ASSERT_TRUE(e.ok) << f.name;
        EXPECT_EQ(e.bild->Bildtiefe, f.tiefe) << f.name;
        EXPECT_EQ(Pixel(e.bild), f.pixel) << f.name;
        EXPECT_EQ(e.bild->Formatcode, FourCC("8BIM"));
        // The description has no field for a resolution, so 72 is expected in every case.
        EXPECT_DOUBLE_EQ(e.bild->Aufloesungx, 72.0);
    }
}

TEST_F(RawPhotoshop, IndexedAndBitmap) {
    Bytes farben(768, 0);
    // The table is 256 reds, then 256 greens, then 256 blues: entry 3 is (200, 100, 50), and entry
    // 0 stays black.
    farben[3] = 200, farben[256 + 3] = 100, farben[512 + 3] = 50;
    const Bytes index = Beschreibung(1, 1, 2, 8, 2);
    {
        Ergebnis e;
        Lesen(e, Datei("i.raw", {3, 0}, &index, &farben), {3, 0});
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(Pixel(e.bild), (Bytes{0, 200, 100, 50, 0, 0, 0, 0}));
    }
    {
        Ergebnis e;
        Lesen(e, Datei("o.raw", {3, 0}, &index, nullptr), {3, 0});
        EXPECT_FALSE(e.ok) << "indexed without its colour table";
    }
    // A bitmap of width 20 opens with width 32.
    const Bytes bitmap = Beschreibung(1, 2, 20, 1, 0);
    // Four bytes a row: the first sets only pixels 0 and 31, the second its first 16 pixels.
    const Bytes zeilen = {0x80, 0, 0, 1, 0xFF, 0xFF, 0, 0};
    Ergebnis e;
    Lesen(e, Datei("b.raw", zeilen, &bitmap, nullptr), zeilen);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.bild->Bildbreite, 32);
    EXPECT_EQ(e.bild->Bildtiefe, 1);
    const Bytes px = Pixel(e.bild);
    EXPECT_EQ(px[1], 0) << "set bits are black";
    EXPECT_EQ(px[4 * 1 + 1], 255);
    // Pixel 31 lies beyond the described 20 columns and is there only because the width became 32;
    // index 32 is then the first pixel of the second row.
    EXPECT_EQ(px[4 * 31 + 1], 0);
    EXPECT_EQ(px[4 * 32 + 1], 0);
}

TEST_F(RawPhotoshop, Refusals) {
    const Bytes planes(8, 1);
    {
        Ergebnis e;
        Lesen(e, Datei("ohne.raw", planes, nullptr, nullptr), planes);
        EXPECT_FALSE(e.ok);
        EXPECT_EQ(e.meldung, "") << "no resource fork";
    }
    // Four bytes hold only two of the five values.
    const Bytes kurz = {0, 3, 0, 1};
    const Bytes duoton = Beschreibung(1, 1, 2, 8, 8);
    const Bytes fremd = Beschreibung(1, 1, 2, 8, 12);
    // Too short a description and mode 12 are both refused without a message, unlike mode 8 below,
    // whose refusal names the colour mode.
    for (const Bytes* b : {&kurz, &fremd}) {
        Ergebnis e;
        Lesen(e, Datei(b == &kurz ? "k.raw" : "x.raw", planes, b, nullptr), planes);
        EXPECT_FALSE(e.ok);
        EXPECT_EQ(e.meldung, "");
    }
    Ergebnis e;
    Lesen(e, Datei("d.raw", planes, &duoton, nullptr), planes);
    EXPECT_FALSE(e.ok);
    EXPECT_NE(e.meldung.find("colour mode"), std::string::npos) << e.meldung;
}

}  // namespace
