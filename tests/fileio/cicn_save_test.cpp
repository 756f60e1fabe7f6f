// Saving as a colour icon through the save routine: the resource lands in
// the target's sidecar, named after the file, also when an older file of the
// name is replaced (the save then writes a temporary sibling first).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/ResourceImages.h"
#include "platform/files/AppleDouble.h"
#include "save_test_support.h"
#include "windows/CloseImage.h"

namespace {

class CicnSave : public pvtest::SaveFixture {
protected:
    // The name of the file's 'cicn' 128; "?" when there is none.
    static std::string Iconname(const FSSpec& datei) {
        const ResFileRefNum vorher = CurResFile();
        const ResFileRefNum fork = FSpOpenResFile(&datei, fsRdPerm);
        if (fork == kResFileNotOpened) return "?";
        UseResFile(fork);
        std::string name = "?";
        if (Handle h = Get1Resource(FourCC("cicn"), 128)) {
            ResID id = 0;
            ResType typ = 0;
            Str255 s;
            GetResInfo(h, &id, &typ, s);
            name = s.str();
            ReleaseResource(h);
        }
        CloseResFile(fork);
        UseResFile(vorher);
        return name;
    }
};

TEST_F(CicnSave, TheIconIsInTheFileAndOpensAgain) {
    Bildrec* b = Bild(24, 16, FourCC("cicn"));
    for (int runde = 0; runde < 2; ++runde) {  // the second replaces the first
        SCOPED_TRACE(runde);
        ASSERT_TRUE(Speichern(b, "badge.cicn"));
        std::vector<UInt8> fork;
        ASSERT_EQ(pv::files::ReadResourceFork(Pfad("badge.cicn"), fork), noErr);
        EXPECT_GT(fork.size(), 24u * 16u * 4u);
        FInfo info{};
        FSSpec spec = Spec("badge.cicn");
        ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
        EXPECT_EQ(info.fdType, FourCC("cicn"));
        EXPECT_EQ(Iconname(spec), "badge.cicn");
        EXPECT_TRUE(Reste().empty());

        Bildrec* w = nullptr;
        Initbildptr(w);
        bool abgebrochen = false;
        ASSERT_TRUE(Resourceoeffnen(w, spec, info.fdType, 1, false, nullptr, abgebrochen));
        EXPECT_EQ(w->Bildbreite, 24);
        EXPECT_EQ(w->Bildhoehe, 16);
        EXPECT_EQ(w->Bildtiefe, 32);
        int falsch = 0;
        for (SInt32 y = 0; y < 16; ++y)
            for (SInt32 x = 0; x < 24; ++x)
                falsch += (pvtest::Rohwert(w->Bildgworld, x, y) & 0xFFFFFF) != pvtest::Musterfarbe(x, y);
        EXPECT_EQ(falsch, 0);
        Fensterinhaltloeschen(w);
    }
}

// A save that fails over an existing file (an icon wider than the format
// holds) names that file, never the temporary sibling, and leaves it as it
// was.
TEST_F(CicnSave, AFailedSaveNamesTheFileSavedTo) {
    ASSERT_TRUE(Speichern(Bild(24, 16, FourCC("cicn")), "badge.cicn"));
    const std::string vorher = pvtest::FileSandbox::Read(pv::files::SidecarPath(Pfad("badge.cicn")));
    G_messagenormal = false;
    G_messagestr.clear();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Speichern(Bild(32768, 1, FourCC("cicn")), "badge.cicn"));
    testing::internal::GetCapturedStderr();
    G_messagenormal = true;
    EXPECT_NE(G_messagestr.str().find("badge.cicn"), std::string::npos) << G_messagestr.str();
    EXPECT_EQ(G_messagestr.str().find(".tmp"), std::string::npos) << G_messagestr.str();
    EXPECT_EQ(pvtest::FileSandbox::Read(pv::files::SidecarPath(Pfad("badge.cicn"))), vorher);
    EXPECT_TRUE(Reste().empty());
}

}  // namespace
