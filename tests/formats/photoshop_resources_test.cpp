// Photoshop image resources: the walker over "8BIM" entries (name padding,
// odd sizes, malformed and cut blocks) and what each resource puts into the
// image record: resolution, IPTC, URL, XMP, clipping paths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/core/PhotoshopResources.h"
#include "codecs/Iptc.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"

namespace {

using Bytes = std::vector<UInt8>;

// Takes the low 16 bits, high byte first; anything above is dropped by the casts, which is why
// Be32 has to shift its upper half down before passing it on.
void Be16(Bytes& b, UInt32 v) {
    b.push_back(UInt8(v >> 8));
    b.push_back(UInt8(v));
}
void Be32(Bytes& b, UInt32 v) {
    Be16(b, v >> 16);
    Be16(b, v & 0xFFFF);
}

// One entry as the format lays it out: name padded to an even size, data
// followed by a pad byte when its size is odd.
Bytes Res(SInt16 id, const Bytes& daten, const std::string& name = "", const char* sig = "8BIM") {
    // Exactly four signature bytes are copied, without a terminator, so a test can pass another
    // one such as "8BPS" to build an entry the walker must refuse.
    Bytes b(sig, sig + 4);
    Be16(b, UInt16(id));
    b.push_back(UInt8(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    // The length byte counts towards the padding: name "ab" makes 3 bytes and gets a pad byte, "a"
    // makes 2 and gets none.
    if ((name.size() + 1) % 2) b.push_back(0);
    // The stored size is that of the bare data; the pad byte added below is not part of it.
    Be32(b, UInt32(daten.size()));
    b.insert(b.end(), daten.begin(), daten.end());
    if (daten.size() % 2) b.push_back(0);
    return b;
}
// String literals land here, since they convert to std::string but not to Bytes.
Bytes Res(SInt16 id, const std::string& daten, const std::string& name = "") {
    return Res(id, Bytes(daten.begin(), daten.end()), name);
}
// The left operand is taken by value, so a chain of entries keeps growing one buffer and the named
// blocks stay unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Resolutions are 16.16 fixed point: 150.5 * 65536 is 0x00968000. Each axis is followed by its own
// unit word and a second word that is 1 throughout these tests, 16 bytes in all.
Bytes Aufloesung(double x, SInt16 xeinheit, double y, SInt16 yeinheit) {
    Bytes b;
    Be32(b, UInt32(SInt32(x * 65536)));
    Be16(b, UInt16(xeinheit));
    Be16(b, 1);
    Be32(b, UInt32(SInt32(y * 65536)));
    Be16(b, UInt16(yeinheit));
    Be16(b, 1);
    return b;
}

// One IPTC dataset of record 2: marker, record, dataset number, then a big-endian 16-bit length.
// Iim(120, "caption") starts 1C 02 78 00 07.
Bytes Iim(UInt8 ds, const std::string& wert) {
    Bytes b = {0x1C, 2, ds, UInt8(wert.size() >> 8), UInt8(wert.size())};
    b.insert(b.end(), wert.begin(), wert.end());
    return b;
}

// Lesen adds to the same bild_ for the whole test, so what one call stored is still there at the
// next unless the test resets it. The two global parameters are shared with other tests and are
// therefore saved and put back.
class PhotoshopResources : public ::testing::Test {
protected:
    void SetUp() override {
        verbose_ = G_origingParameterPtr->Miscverboseconsole;
        merge_ = G_origingParameterPtr->Savealwaysconfirmoverwrite;
        G_origingParameterPtr->Miscverboseconsole = 0;
        G_origingParameterPtr->Savealwaysconfirmoverwrite = 2;
        bild_.Aufloesungx = 72.0;
        bild_.Aufloesungy = 72.0;
    }
    void TearDown() override {
        Exitiptchdl(bild_.Iptcdaten);
        if (bild_.Xmphdl) DisposeHandle(bild_.Xmphdl);
        // Only the first Pfadanzahl slots are freed, and each handle is checked because a path may
        // lack one.
        for (SInt32 i = 0; i < bild_.Pfadanzahl; ++i) {
            if (bild_.Pfade[i].name) DisposeHandle(bild_.Pfade[i].name);
            if (bild_.Pfade[i].daten) DisposeHandle(bild_.Pfade[i].daten);
        }
        G_origingParameterPtr->Miscverboseconsole = verbose_;
        G_origingParameterPtr->Savealwaysconfirmoverwrite = merge_;
    }
    // The three switches turn IPTC, colour profile and XMP on or off.
    void Lesen(const Bytes& b, bool iptc = true, bool profil = true, bool xmp = true) {
        Photoshopresourcedatenauswerten(&bild_, b.data(), SInt32(b.size()), iptc, profil, xmp, 1, Str255("x.psd"));
    }
    std::string Caption() {
        Iptcrec* r = Iptcrecholen(bild_.Iptcdaten);
        return r ? pv::iptc::Text(r->Caption) : std::string("<no record>");
    }
    std::string Url() {
        Iptcrec* r = Iptcrecholen(bild_.Iptcdaten);
        return r ? pv::iptc::Text(r->Url) : std::string("<no record>");
    }
    Bildrec bild_{};
    SInt32 verbose_ = 0, merge_ = 0;
};

TEST_F(PhotoshopResources, Resolution) {
    struct Fall {
        double x;
        SInt16 xeinheit;
        double y;
        SInt16 yeinheit;
        double erwartetx, erwartety;
    };
    const Fall faelle[] = {
        {300, 1, 150.5, 1, 300, 150.5},
        {72, 2, 28, 2, 72, 28},     // per centimetre: taken as stored
        {999, 3, 200, 1, 72, 200},  // other units leave the resolution
        {999, 0, 999, 0, 72, 72},
    };
    for (const Fall& f : faelle) {
        // Back to 72 for each case, or a value left by the case before could pass for an untouched
        // one. The axes are judged separately: in the third case x stays at 72 while y becomes
        // 200.
        bild_.Aufloesungx = bild_.Aufloesungy = 72.0;
        Lesen(Res(1005, Aufloesung(f.x, f.xeinheit, f.y, f.yeinheit)));
        EXPECT_DOUBLE_EQ(bild_.Aufloesungx, f.erwartetx) << f.xeinheit;
        EXPECT_DOUBLE_EQ(bild_.Aufloesungy, f.erwartety) << f.yeinheit;
    }
    bild_.Aufloesungx = 72.0;
    Lesen(Res(1005, Bytes{0, 0x48}));  // too short: ignored
    EXPECT_DOUBLE_EQ(bild_.Aufloesungx, 72.0);
}

TEST_F(PhotoshopResources, IptcAndUrl) {
    Lesen(Res(1028, Iim(120, "caption")) + Res(1035, "https://example.org/a"));
    EXPECT_EQ(Caption(), "caption");
    EXPECT_EQ(Url(), "https://example.org/a");
    // A second URL replaces the first; IPTC switched off is not read.
    Lesen(Res(1028, Iim(120, "other")) + Res(1035, "https://example.org/b"), false);
    EXPECT_EQ(Caption(), "caption");
    EXPECT_EQ(Url(), "https://example.org/b");
}

TEST_F(PhotoshopResources, NamesAndOddSizesArePadded) {
    // Names of length 0 to 3 and data of odd and even sizes; the walk only
    // reaches the last entry when every pad byte is honoured.
    for (const std::string name : {"", "a", "ab", "abc"}) {
        for (const std::string daten : {"x", "xy", "xyz"}) {
            Exitiptchdl(bild_.Iptcdaten);
            // The caption is built from this round's name and data, such as "ab|xyz", so a
            // leftover from an earlier round cannot match.
            Lesen(Res(4000, daten, name) + Res(1028, Iim(120, name + "|" + daten)));
            EXPECT_EQ(Caption(), name + "|" + daten);
        }
    }
    EXPECT_EQ(Res(1, "", "").size(), 4u + 2 + 2 + 4) << "an empty name takes two bytes";
    EXPECT_EQ(Res(1, "", "a").size(), 4u + 2 + 2 + 4) << "a name of length 1 takes two bytes";
}

TEST_F(PhotoshopResources, XmpNeedsMoreThanHundredBytes) {
    Lesen(Res(1060, std::string(100, 'x')));
    EXPECT_EQ(bild_.Xmphdl, nullptr);
    // This has to come before the accepted block, because afterwards the handle is no longer null.
    Lesen(Res(1060, std::string(101, 'y')), true, true, false);
    EXPECT_EQ(bild_.Xmphdl, nullptr) << "XMP switched off";
    Lesen(Res(1060, std::string(101, 'z')));
    ASSERT_NE(bild_.Xmphdl, nullptr);
    // 101 is odd, so the entry carries a pad byte; the handle must hold the data without it.
    EXPECT_EQ(GetHandleSize(bild_.Xmphdl), 101);
    EXPECT_EQ((*bild_.Xmphdl)[100], 'z');
}

TEST_F(PhotoshopResources, ClippingPaths) {
    Lesen(Res(2000, "path-data", "Outline") + Res(2999, Bytes{1, 2, 3}, "") + Res(3000, "no path"));
    ASSERT_EQ(bild_.Pfadanzahl, 2);
    EXPECT_EQ(bild_.Pfade[0].id, 2000);
    EXPECT_EQ(bild_.Pfade[0].groesse, 9);
    ASSERT_NE(bild_.Pfade[0].name, nullptr);
    // The name is kept as a Pascal string: the length byte 7, then the seven letters.
    EXPECT_EQ(std::string(*bild_.Pfade[0].name, GetHandleSize(bild_.Pfade[0].name)), "\x07Outline");
    EXPECT_EQ(std::string(*bild_.Pfade[0].daten, 9), "path-data");
    EXPECT_EQ(bild_.Pfade[1].id, 2999);
    EXPECT_EQ(bild_.Pfade[1].groesse, 3);

    G_origingParameterPtr->Miscverboseconsole = 1;
    Bytes viele;
    // With the two paths already stored, 107 are offered in total. The first one here is therefore
    // reported as number 3, and the surplus must be dropped at the limit.
    for (int i = 0; i < 105; ++i) viele = viele + Res(SInt16(2001 + i), "p", "P");
    testing::internal::CaptureStderr();
    Lesen(viele);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(bild_.Pfadanzahl, kPfademaxanzahl);
    EXPECT_NE(out.find("[PV] Found PhotoShop path: P total number of pathes 3\n"), std::string::npos);
    EXPECT_NE(out.find("[PV] Found PhotoShop path: P total number of pathes 100\n"), std::string::npos);
}

TEST_F(PhotoshopResources, ProfileThatCannotBeStoredLeavesNoProfile) {
    Lesen(Res(1039, "not a profile"));
    EXPECT_FALSE(bild_.Farbprofilaktiv);
    Lesen(Res(1039, "not a profile"), true, false);
    EXPECT_FALSE(bild_.Farbprofilaktiv);
}

TEST_F(PhotoshopResources, MalformedEntriesEndTheWalk) {
    const Bytes erst = Res(1028, Iim(120, "first"));
    const Bytes spaeter = Res(1005, Aufloesung(300, 1, 300, 1));
    Bytes negativ = Res(4000, "abcd");
    // With an empty name the header takes 4 + 2 + 2 bytes, so the size field occupies bytes 8 to
    // 11.
    negativ[8] = 0xFF;  // size 0xFF000004: negative
    Bytes zulang = Res(4000, "abcd");
    // Even with the later entry behind it only 4 + 28 bytes follow the size field, so 64 runs past
    // the end of the block.
    zulang[11] = 0x40;  // size 64, only 4 bytes there
    // The last one stops in the middle of its id. The "8" of the following entry completes the id
    // and its "B" (0x42) becomes a name length of 66, with only 26 bytes left.
    const std::vector<Bytes> kaputt = {Res(4000, Bytes{1, 2}, "", "8BPS"), negativ, zulang,
                                       Bytes{'8', 'B', 'I', 'M', 0x0F}};
    for (const Bytes& k : kaputt) {
        Exitiptchdl(bild_.Iptcdaten);
        bild_.Aufloesungx = 72.0;
        Lesen(erst + k + spaeter);
        EXPECT_EQ(Caption(), "first") << "what came before stays";
        EXPECT_DOUBLE_EQ(bild_.Aufloesungx, 72.0) << "nothing after the bad entry is read";
    }
    // Every cut of a valid block is walked without reading past it.
    const Bytes voll = Res(1005, Aufloesung(300, 1, 300, 1)) + Res(2000, "pp", "name") +
                       Res(1028, Iim(120, "c")) + Res(1035, "u") + Res(1060, std::string(120, 'x'));
    // There are no expectations here: the copy holds exactly n bytes, so a read beyond the cut
    // leaves the buffer and can show up in a memory checker. n = 0 covers the empty block.
    for (std::size_t n = 0; n <= voll.size(); ++n) {
        const Bytes teil(voll.begin(), voll.begin() + std::ptrdiff_t(n));
        Lesen(teil);
    }
    Photoshopresourcedatenauswerten(&bild_, nullptr, 10, true, true, true, 1, Str255());
    Photoshopresourcedatenauswerten(nullptr, voll.data(), SInt32(voll.size()), true, true, true, 1, Str255());
}

TEST_F(PhotoshopResources, MetadataWalkerTakesOnlyIptcAndUrl) {
    const Bytes b = Res(1005, Aufloesung(300, 1, 300, 1)) + Res(1028, Iim(120, "from psd")) + Res(1035, "http://u");
    Handle iptc = nullptr;
    PasPSAuswerten(b.data(), SInt32(b.size()), iptc);
    Iptcrec* r = Iptcrecholen(iptc);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(pv::iptc::Text(r->Caption), "from psd");
    EXPECT_EQ(pv::iptc::Text(r->Url), "http://u");
    // Filled fields are kept.
    const Bytes zweit = Res(1028, Iim(120, "second"));
    // Unlike the URL in IptcAndUrl, a value already present wins here.
    PasPSAuswerten(zweit.data(), SInt32(zweit.size()), iptc);
    EXPECT_EQ(pv::iptc::Text(Iptcrecholen(iptc)->Caption), "from psd");
    // This handle is local to the test, so TearDown does not release it.
    Exitiptchdl(iptc);
}

}  // namespace
