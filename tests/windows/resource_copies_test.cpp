// Copies of resources-folder files into users' folders, the release of an
// animation's frame list, the control hit test and the optional metadata of
// preview records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "bridges/PrvPackage.h"
#include "metadata/Exif.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/Controls.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/FilmFrameRecords.h"
#include "windows/ResourceCopies.h"

namespace {

// Builds a small application bundle and an out folder in a sandbox, then copies numbered files,
// memory blocks and named resources from the program's side into out. Copyfileintofile and
// Copyresourceintofile also put the name they wrote into the target spec, which tells the caller
// where the data went. The executable path and the Openxmp setting are shared by the whole
// process, so TearDown undoes both. Frame list release, control hit test and preview metadata use
// the same fixture.
constexpr OSType kType = 0x47494666;     // 'GIFf'
constexpr OSType kCreator = 0x5058564E;  // 'PXVN'

class ResourceCopiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        contents_ = sandbox_.Path("App/Contents");
        pvtest::FileSandbox::Write(contents_ + "/MacOS/pixvane", "");
        pvtest::FileSandbox::Mkdir(contents_ + "/Resources");
        // The Resources folder is found from the executable's place in the bundle, so this must be
        // set before a copy is tried.
        pv::bridges::SetApplicationExecutablePathForTesting(contents_ + "/MacOS/pixvane");
        pvtest::FileSandbox::Mkdir(sandbox_.Path("out"));
        savedOpenXmp_ = G_origingParameterPtr->Openxmp;
    }
    void TearDown() override {
        pv::bridges::SetApplicationExecutablePathForTesting("");
        G_origingParameterPtr->Openxmp = savedOpenXmp_;
        pv::ui::driver::Reset();
    }
    void Resource(const std::string& name, const std::string& bytes) {
        pvtest::FileSandbox::Write(contents_ + "/Resources/" + name, bytes);
    }
    // Only names a place in the out folder; the file need not exist, and many tests rely on that.
    FSSpec Out(const std::string& name) { return pvtest::FileSandbox::Spec(sandbox_.Path("out/" + name)); }
    std::string ReadOut(const std::string& name) { return pvtest::FileSandbox::Read(sandbox_.Path("out/" + name)); }
    bool OutExists(const std::string& name) { return pvtest::FileSandbox::Exists(sandbox_.Path("out/" + name)); }
    pvtest::FileSandbox sandbox_;
    std::string contents_;
    SInt32 savedOpenXmp_ = 0;
};

TEST_F(ResourceCopiesTest, CopyfileintofileCopiesTheNumberedResource) {
    // The length is given because the data holds zero bytes; taken as a C string it would end
    // after 7 bytes.
    const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00;", 20);
    // The source name is put together from base, number and extension: "nav", 3 and "gif" give
    // nav_3.gif. The neighbour nav_4.gif has other bytes, so a wrong number would show.
    Resource("nav_3.gif", gif);
    Resource("nav_4.gif", "other");
    FSSpec target = Out("placeholder");
    ASSERT_TRUE(Copyfileintofile(Str255("nav"), 3, Str255("gif"), Str255("next.gif"), target, kType, kCreator));
    // The placeholder gave only the folder; the spec now names the file written.
    EXPECT_EQ(target.name, "next.gif");
    EXPECT_EQ(ReadOut("next.gif"), gif);

    // A missing source makes nothing.
    FSSpec missing = Out("placeholder");
    EXPECT_FALSE(Copyfileintofile(Str255("nav"), 9, Str255("gif"), Str255("nine.gif"), missing, kType, kCreator));
    EXPECT_FALSE(OutExists("nine.gif"));
}

TEST_F(ResourceCopiesTest, CopydataptrintofileNeverReplacesAFile) {
    FSSpec target = Out("spacer.gif");
    const std::string first = "first bytes";
    const std::string second = "second, longer bytes";
    // With an empty name the spec's own name, spacer.gif, is used.
    EXPECT_TRUE(Copydataptrintofile(Str255(), first.data(), SInt32(first.size()), target, kType, kCreator));
    // True although nothing is written: the result says that a file stands there, not that it
    // holds these bytes. The second text is longer and different, so replacing or appending would
    // both show.
    EXPECT_TRUE(Copydataptrintofile(Str255(), second.data(), SInt32(second.size()), target, kType, kCreator));
    EXPECT_EQ(ReadOut("spacer.gif"), first);

    // Nothing to write is an empty file; a negative length or missing data
    // is refused without making a file.
    FSSpec empty = Out("x");
    // Null data is accepted as long as the length is 0.
    EXPECT_TRUE(Copydataptrintofile(Str255("empty.bin"), nullptr, 0, empty, kType, kCreator));
    EXPECT_TRUE(OutExists("empty.bin"));
    EXPECT_EQ(ReadOut("empty.bin"), "");
    FSSpec bad = Out("x");
    // Each of the two calls breaks one rule: here the length is negative with good data, below the
    // data is missing with a length of 5.
    EXPECT_FALSE(Copydataptrintofile(Str255("bad.bin"), first.data(), -1, bad, kType, kCreator));
    EXPECT_FALSE(Copydataptrintofile(Str255("bad.bin"), nullptr, 5, bad, kType, kCreator));
    EXPECT_FALSE(OutExists("bad.bin"));
}

TEST_F(ResourceCopiesTest, CopyresourceintofileReplacesAndRenames) {
    Resource("Generic RGB.icc", "profile bytes");
    struct Case {
        const char* what;
        const char* newName;
        const char* targetName;
        const char* writtenName;
    };
    const Case cases[] = {
        {"empty new name: the target's own name, replaced", "", "existing.icc", "existing.icc"},
        {"a new name", "Renamed.icc", "existing.icc", "Renamed.icc"},
    };
    for (const Case& c : cases) {
        // Written anew for each case, since the first one replaces it. The old text is longer than
        // the 13 new bytes, so a file that was not cut to length would keep a tail.
        pvtest::FileSandbox::Write(sandbox_.Path("out/existing.icc"), "old contents that are longer");
        FSSpec target = Out(c.targetName);
        ASSERT_TRUE(Copyresourceintofile(Str255(c.newName), Str255("Generic RGB.icc"), target, kType, kCreator))
            << c.what;
        EXPECT_EQ(target.name, c.writtenName) << c.what;
        EXPECT_EQ(ReadOut(c.writtenName), "profile bytes") << c.what;
    }
    // A name longer than the bundle loader's 31 bytes is found too.
    const std::string longName = "A profile with a rather long name.icc";
    // The name has 37 bytes.
    Resource(longName, "long profile");
    FSSpec target = Out("long.icc");
    ASSERT_TRUE(Copyresourceintofile(Str255(), Str255(longName), target, kType, kCreator));
    EXPECT_EQ(ReadOut("long.icc"), "long profile");
}

TEST_F(ResourceCopiesTest, CopyresourceintofileFailures) {
    // The resource is missing: false, and the target just made stays empty.
    FSSpec target = Out("made.icc");
    // The target is made before the resource is found, so after false a file may exist. Callers
    // must go by the result, not by the file.
    EXPECT_FALSE(Copyresourceintofile(Str255(), Str255("missing.icc"), target, kType, kCreator));
    EXPECT_TRUE(OutExists("made.icc"));
    EXPECT_EQ(ReadOut("made.icc"), "");
    // A file that stands under the target's name is not replaced by nothing.
    pvtest::FileSandbox::Write(sandbox_.Path("out/kept.icc"), "the user's profile");
    FSSpec kept = Out("kept.icc");
    EXPECT_FALSE(Copyresourceintofile(Str255(), Str255("missing.icc"), kept, kType, kCreator));
    // An existing file must therefore not be emptied before there is something to put into it.
    EXPECT_EQ(ReadOut("kept.icc"), "the user's profile");
    // Without a file of that name in the resources folder, the application's
    // own resource of the type and name is written (the closing picture of
    // the slide groups, a JPEG).
    FSSpec black = Out("black.jpg");
    // The type now matters, because the application's own resources are looked up by type and name
    // together; kType would not match here.
    ASSERT_TRUE(Copyresourceintofile(Str255(), Str255("black.jpg"), black, FourCC("JPEG"), kCreator));
    const std::string jpeg = ReadOut("black.jpg");
    // The first three bytes of a JPEG stream are enough to tell that the picture itself was
    // written.
    EXPECT_EQ(jpeg.substr(0, 3), std::string("\xff\xd8\xff", 3));

    // The target cannot be made (its folder does not exist).
    Resource("p.icc", "bytes");
    FSSpec nowhere = Out("x");
    // The source p.icc exists, so the failure can only come from the folder number.
    nowhere.parID = 0x7FFFFFF0;
    nowhere.name = "p.icc";
    EXPECT_FALSE(Copyresourceintofile(Str255(), Str255("p.icc"), nowhere, kType, kCreator));
}

TEST_F(ResourceCopiesTest, FrameListReleaseFreesEveryEntry) {
    // A nil list changes nothing at all.
    Handle none = nullptr;
    // Count and kind start with values that a release would change, so an untouched pair proves
    // the early return.
    SInt32 count = 7;
    OSType kind = 0x47494620;  // 'GIF '
    Bildfilmhdlloeschen(none, count, kind);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(kind, OSType(0x47494620));

    // Frames of several depths, each owning pixels, colour table and palette.
    const SInt32 depths[] = {8, 32, 1, 4};
    // Cleared memory leaves every field that is not set below at null, which the release has to
    // accept.
    Handle frames = NewHandleClear(Size(sizeof(Filmframeeintrag) * std::size(depths)));
    ASSERT_NE(frames, nullptr);
    auto* entries = reinterpret_cast<Filmframeeintrag*>(*frames);
    for (std::size_t i = 0; i < std::size(depths); ++i) {
        Filmframeeintrag& e = entries[i];
        e.Framerect = PrvLongRect{0, 0, 16, 12};
        e.Frametiefe = depths[i];
        const Rect bounds{0, 0, 12, 16};
        ASSERT_EQ(NewGWorld(&e.Framegworld, short(depths[i]), &bounds, nullptr, nullptr, 0), noErr);
        // Only depths up to 8 get a colour table, so the 32-bit frame goes to the release without
        // one.
        if (depths[i] <= 8) e.Framefarbtabelle = GetCTable(short(depths[i]));
        e.Framepalette = reinterpret_cast<RGBColor*>(NewPtrClear(Size(256 * sizeof(RGBColor))));
    }
    count = SInt32(std::size(depths));
    kind = 0x47494620;
    Bildfilmhdlloeschen(frames, count, kind);
    // The release works on the caller's variables: handle, count and kind all end in the empty
    // state, so none of them still points to the freed list.
    EXPECT_EQ(frames, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(kind, kKeinfilmtyp);

    // A count larger than the list holds frees only the entries there are.
    Handle one = NewHandleClear(Size(sizeof(Filmframeeintrag)));
    ASSERT_NE(one, nullptr);
    // An entry with a palette but neither pixels nor colour table, as in a list that was only
    // partly filled.
    reinterpret_cast<Filmframeeintrag*>(*one)->Framepalette = reinterpret_cast<RGBColor*>(NewPtr(64));
    // The loop has to be limited by the size of the handle; trusting 1000 would read far past the
    // single entry.
    count = 1000;
    Bildfilmhdlloeschen(one, count, kind);
    EXPECT_EQ(one, nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(ResourceCopiesTest, PointInControlIsHalfOpen) {
    WindowRef w = nullptr;
    Rect content{100, 100, 300, 400};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &w), noErr);
    ControlRef button = nullptr;
    // Top, left, bottom, right within the window, not on the screen, where the window itself
    // starts at 100, 100.
    const Rect bounds{20, 30, 40, 110};
    ASSERT_EQ(CreatePushButtonControl(w, &bounds, CFSTR("OK"), &button), noErr);
    struct Case {
        Point pt;
        bool inside;
    };
    // Points are v, h. Top 20 and left 30 belong to the control, bottom 40 and right 110 do not,
    // so {39, 109} is the last point inside; 19 and 29 lie just before the first row and column.
    const Case cases[] = {
        {{20, 30}, true},  {{39, 109}, true}, {{30, 70}, true},
        {{40, 70}, false}, {{30, 110}, false}, {{19, 70}, false}, {{30, 29}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Punktincontrol(c.pt, button), c.inside) << c.pt.v << "," << c.pt.h;
    EXPECT_FALSE(Punktincontrol(Point{30, 70}, nullptr));
}

TEST_F(ResourceCopiesTest, OptionalMetadataFollowsTheRecordAndTheSetting) {
    struct Case {
        const char* what;
        bool hasFile, hasPacket, openXmp, hasExif;
    };
    // In the last case packet and sidecar compete, and the packet already in the record must stay.
    const Case cases[] = {
        {"nothing", false, false, true, false},
        {"a file: its sidecar is read", true, false, true, false},
        {"a packet with the setting on", false, true, true, false},
        {"a packet with the setting off", false, true, false, false},
        {"EXIF data: its lines are rebuilt", false, false, true, true},
        {"everything: the packet read wins", true, true, true, true},
    };
    // A camera raw file with its sidecar beside it.
    const std::string sidecar = "<x:xmpmeta sidecar/>";
    pvtest::FileSandbox::Write(sandbox_.Path("out/photo.cr2"), "raw");
    pvtest::FileSandbox::Write(sandbox_.Path("out/photo.xmp"), sidecar);
    for (const Case& c : cases) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        ASSERT_NE(b, nullptr);
        b->Dateivorhanden = c.hasFile;
        // Set in every case, even without a file, so that Dateivorhanden alone decides whether the
        // sidecar beside it is read.
        b->Dateispec = Out("photo.cr2");
        const std::string packet = "<x:xmpmeta/>";
        if (c.hasPacket) {
            // PtrToHand makes a new handle with a copy of the bytes, which the record holds until
            // it is disposed of below.
            ASSERT_EQ(PtrToHand(packet.data(), &b->Xmphdl, Size(packet.size())), noErr);
        }
        if (c.hasExif) {
            ExifAllocInfo(b->Exifdaten);
            ExifAppendShortTag(b->Exifdaten, 0, 274, 1);
        }
        // Changes the shared setting for this case only; TearDown puts the saved value back.
        G_origingParameterPtr->Openxmp = c.openXmp ? 1 : 0;
        Optionalemetadatenauswerten(b, 4);
        // A packet must still be there with the setting off: the setting does not remove what the
        // record already holds.
        if (c.hasFile || c.hasPacket) {
            ASSERT_NE(b->Xmphdl, nullptr) << c.what;
            // The handle has no closing zero, so its size gives the length of the text.
            EXPECT_EQ(std::string(*b->Xmphdl, std::size_t(GetHandleSize(b->Xmphdl))), c.hasPacket ? packet : sidecar)
                << c.what;
        }
        // The packets are no complete XMP documents: they give no object.
        EXPECT_EQ(b->Xmpdaten, nullptr);
        // One tag was added above, so exactly one text line must come out of it.
        EXPECT_EQ(ExifTextLineCount(b->Exifdaten), c.hasExif ? 1 : 0) << c.what;  // the lines are made
        // The EXIF data and the packet are released first, while the record that leads to them
        // still exists.
        ExifDisposeInfo(b->Exifdaten);
        if (b->Xmphdl) DisposeHandle(b->Xmphdl);
        Disposebildptr(b);
    }
}

}  // namespace
