// Saving as an icon file: the family holds the sizes the settings ask for
// (the large ones only for images that large), the alpha channel as mask,
// and icns2png reads it; the file opens again as an image.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "browser/IconPreviews.h"
#include "platform/resources/Resources.h"
#include "prefs/SaveCodes.h"
#include "windows/CloseImage.h"
#include "save_test_support.h"
#include "support/external_tools.h"

namespace {

using pvtest::FileSandbox;
using Bytes = std::vector<UInt8>;

std::vector<std::string> Types(const Bytes& family) {
    std::vector<std::string> v;
    for (std::size_t i = 8; i + 8 <= family.size();) {
        v.emplace_back(reinterpret_cast<const char*>(&family[i]), 4);
        const std::size_t n = std::size_t(family[i + 4]) << 24 | std::size_t(family[i + 5]) << 16 |
                              std::size_t(family[i + 6]) << 8 | family[i + 7];
        if (n < 8) break;
        i += n;
    }
    return v;
}

class IconFileSave : public pvtest::SaveFixture {};

TEST_F(IconFileSave, ImagesSaveAsIconFamilies) {
    // 300 x 300, the right half transparent in the alpha channel (black is
    // opaque there).
    Bildrec* b = Bild(300, 300, FourCC("icns"));  // a save without the dialog keeps the format
    RGBColor grau[256];
    for (int i = 0; i < 256; ++i) grau[i] = {UInt16(i * 257), UInt16(i * 257), UInt16(i * 257)};
    std::copy(std::begin(grau), std::end(grau), b->Alphapalette);
    ASSERT_EQ(PrvNewCTab(grau, &b->Alphafarbtabelle, 8), noErr);
    ASSERT_EQ(PrvNewGWorld(&b->Alphagworld, 300, 300, 8, b->Alphafarbtabelle), noErr);
    for (SInt32 y = 0; y < 300; ++y)
        for (SInt32 x = 0; x < 300; ++x) pvtest::Rohwertsetzen(b->Alphagworld, x, y, x < 150 ? 0 : 255);
    Parameterrec& p = *G_origingParameterPtr;
    p.Savecreate256x256icons = 1;
    p.Savecreate512x512icons = 1;
    ASSERT_TRUE(Speichern(b, "picture.icns"));
    const Bytes family = pvtool::Lesen(Pfad("picture.icns"));
    // No 512-pixel element: the image is smaller than that.
    EXPECT_EQ(Types(family), (std::vector<std::string>{"il32", "l8mk", "ih32", "h8mk", "it32", "t8mk", "ic08"}));

    if (pvtool::Vorhanden("/usr/bin/icns2png")) {
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/icns2png", "-x", "-o", ordner, Pfad("picture.icns")}));
        std::string out;
        ASSERT_TRUE(
            pvtool::Programm({pvtool::kConvert, Pfad("picture_256x256x32.png"), "-depth", "8", "rgba:-"}, out));
        ASSERT_EQ(out.size(), 256u * 256u * 4u);
        auto alpha = [&](int x, int y) { return UInt8(out[std::size_t(y * 256 + x) * 4 + 3]); };
        EXPECT_EQ(alpha(40, 128), 255);
        EXPECT_EQ(alpha(215, 128), 0);
    }

    // It opens again at its largest element.
    Bytes data = family;
    Bildrec* wieder = nullptr;
    Initbildptr(wieder);
    EXPECT_TRUE(Icnsauspacken(wieder, reinterpret_cast<Ptr>(data.data()), SInt32(data.size()), true, 1));
    EXPECT_EQ(wieder->Bildbreite, 256);
    EXPECT_NE(wieder->Alphagworld, nullptr);
    Bildinhaltloeschen(wieder);
    Disposebildptr(wieder);
}

// A file that only carries the image as its custom icon: no data, the
// family and the classic icons in its resource fork, the custom-icon flag.
TEST_F(IconFileSave, CustomIconFilesCarryTheImageAsTheirIcon) {
    Bildrec* b = Bild(60, 30, FourCC("fool"));
    Parameterrec& p = *G_origingParameterPtr;
    p.Saveaddicns = 0;  // forced on for the call, then as it was
    ASSERT_TRUE(Speichern(b, "Icon file"));
    EXPECT_EQ(p.Saveaddicns, 0);
    EXPECT_EQ(FileSandbox::Read(Pfad("Icon file")), "");
    FSSpec datei = Spec("Icon file");
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&datei, &info), noErr);
    EXPECT_NE(info.fdFlags & kHasCustomIcon, 0);
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum ref = FSpOpenResFile(&datei, fsRdPerm);
    ASSERT_NE(ref, -1);
    UseResFile(ref);
    for (const char* typ : {"icns", "ICN#", "icl4", "icl8", "ics#", "ics4", "ics8"}) {
        const OSType t = OSType(UInt32(UInt8(typ[0])) << 24 | UInt32(UInt8(typ[1])) << 16 | UInt32(UInt8(typ[2])) << 8 |
                                UInt8(typ[3]));
        Handle h = Get1Resource(t, -16455);
        EXPECT_NE(h, nullptr) << typ;
        if (h && std::string(typ) == "icns") {
            const Bytes family(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
            EXPECT_EQ(Types(family), (std::vector<std::string>{"il32", "l8mk", "ih32", "h8mk", "it32", "t8mk"}));
        }
        if (h) ReleaseResource(h);
    }
    CloseResFile(ref);
    UseResFile(vorher);
}

// An icon wall saved through the save: tile files beside the target, each
// with its piece as the custom icon.
TEST_F(IconFileSave, IconWallsAreWrittenBesideTheTarget) {
    Bildrec* b = Bild(70, 40, FourCC("WAND"));
    G_origingParameterPtr->Saveiconwandwhite = 1;
    FileSandbox::Mkdir(Pfad("wall"));
    // The wall is a format of the save dialog only.
    G_origingParameterPtr->Saveformatselection = kIconwandcode;
    G_origingParameterPtr->Savesuggestlastformat = 1;
    EXPECT_TRUE(Dialogspeichern(b, "wall/picture"));
    std::vector<std::string> kacheln;
    for (const auto& e : std::filesystem::directory_iterator(Pfad("wall"))) {
        const std::string n = e.path().filename().string();
        if (n.rfind("._", 0) != 0) kacheln.push_back(n);
    }
    EXPECT_EQ(kacheln.size(), 6u);
    for (const std::string& n : kacheln) {
        EXPECT_EQ(n.size(), 12u);
        EXPECT_EQ(n.find_first_not_of(" \t"), std::string::npos) << n;
    }
}

}  // namespace
