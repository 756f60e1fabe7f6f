// The standard open and save dialogs: what each filter kind offers (file
// types, extensions, dot names, invisible items), the type list, and the
// answers the two wrappers give back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/AskSave.h"
#include "foundation/StandardFileDialogs.h"
#include "foundation/file_sandbox.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Navigation.h"

namespace {

using Names = std::vector<std::string>;

ConstStr255Param P(const char* pascal) { return reinterpret_cast<ConstStr255Param>(pascal); }

struct Item {
    const char* name;
    OSType type;       // 0: what the name implies
    bool invisible;
    bool folder;
};

class StandardFileDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetNavigation();
        pv::ui::SetSleepDisabled(true);
    }
    void TearDown() override {
        pv::ui::detail::ResetNavigation();
        pv::ui::driver::Reset();
    }
    // A fresh folder holding the items; returns its reference.
    FSRef Folder(const std::string& name, const std::vector<Item>& items) {
        const std::string folder = box_.Path("work/" + name);
        pvtest::FileSandbox::Mkdir(folder);
        for (const Item& it : items) {
            const std::string path = folder + "/" + it.name;
            if (it.folder) pvtest::FileSandbox::Mkdir(path);
            else pvtest::FileSandbox::Write(path, "data");
            if (it.type || it.invisible) {
                FSSpec spec = pvtest::FileSandbox::Spec(path);
                FInfo info;
                EXPECT_EQ(FSpGetFInfo(&spec, &info), noErr) << path;
                if (it.type) info.fdType = it.type;
                if (it.invisible) info.fdFlags = UInt16(info.fdFlags | kIsInvisible);
                EXPECT_EQ(FSpSetFInfo(&spec, &info), noErr) << path;
            }
        }
        FSRef ref;
        EXPECT_EQ(pv::files::PathToRef(folder, ref), noErr);
        return ref;
    }
    // What the open dialog offers for the types at the folder (it is cancelled).
    static Names Offered(std::vector<OSType> types, SInt16 count, const FSRef& where) {
        FSSpec spec;
        pv::ui::driver::AnswerNextFileDialog(nullptr);
        EXPECT_FALSE(Pv_standardgetfiledialog(types.empty() ? nullptr : types.data(), count, spec, &where));
        return pv::ui::driver::NextFileDialogItems();
    }
    static std::string Name(const FSSpec& spec) {
        return std::string(reinterpret_cast<const char*>(&spec.name[1]), spec.name[0]);
    }
    pvtest::FileSandbox box_;
};

TEST_F(StandardFileDialogs, EachFilterKindOffersItsTypesAndExtensions) {
    struct Case {
        const char* what;
        OSType first;
        std::vector<Item> items;
        Names want;
    };
    const OSType none = 0;
    const Case cases[] = {
        {"music",
         FourCC("MPG3"),
         {{"song.mp3", none, false, false},
          {"Track", FourCC("MPEG"), false, false},
          {".hidden.mp3", FourCC("MPEG"), false, false},   // accepted by type before the dot rule
          {".other.mp3", FourCC("TEXT"), false, false},    // hidden by the dot rule
          {"tune.M4A", none, false, false},
          {"readme.txt", none, false, false},
          {"Albums", none, false, true}},
         {".hidden.mp3", "Albums", "song.mp3", "Track", "tune.M4A"}},
        {"palettes",
         FourCC("PALl"),
         {{".swatches.aco", none, false, false},  // no dot rule for palettes
          {"web.pal", none, false, false},
          {"table", FourCC("8BCT"), false, false},
          {"photo.jpg", none, false, false}},
         {".swatches.aco", "table", "web.pal"}},
        {"GPS tracks",
         FourCC(".gpx"),
         {{"track.log", none, false, false},
          {"points.csv", none, false, false},
          {"route.GPX", none, false, false},
          {"track.gpx", none, true, false},  // invisible
          {".dot.gpx", none, false, false},
          {"typed", FourCC("TEXT"), false, false}},  // no type test for tracks
         {"points.csv", "route.GPX", "track.log"}},
        {"colour profiles",
         FourCC("prof"),
         {{"display.icc", none, false, false},
          {"printer", FourCC("prof"), false, false},
          {".typed", FourCC("prof"), false, false},
          {".hidden.icc", none, false, false},
          {"other.icm", none, false, false}},
         {".typed", "display.icc", "printer"}},
        {"text lists",
         FourCC("TEXT"),
         {{"words.txt", none, false, false}, {"notes", FourCC("TEXT"), false, false}, {"list.csv", none, false, false}},
         {"notes", "words.txt"}},
        {"images",
         FourCC("TIFF"),
         {{"a.tif", none, false, false},
          {"b.TIFF", none, false, false},
          {"c.psd", none, false, false},
          {"d.jpg", none, false, false},
          {"e.png", none, false, false},
          {".f.tif", none, false, false},  // no dot rule for images
          {"g.tif", none, true, false}},  // invisible
         {".f.tif", "a.tif", "b.TIFF", "c.psd", "d.jpg"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const FSRef where = Folder("case" + std::to_string(n++), c.items);
        EXPECT_EQ(Offered({c.first, FourCC("XXXX")}, 2, where), c.want) << c.what;
    }
}

TEST_F(StandardFileDialogs, TypeListsCountsAndApplications) {
    const FSRef where = Folder("types", {{"photo.jpg", 0, false, false},
                                        {"raw", FourCC("JPEG"), false, false},
                                        {"pic.png", 0, false, false},
                                        {"doc.txt", 0, false, false},
                                        {"Tool.app", 0, false, true},
                                        {"Folder", 0, false, true}});
    EXPECT_EQ(Offered({FourCC("JPEG")}, 1, where), (Names{"Folder", "photo.jpg", "raw", "Tool.app"}))
        << "only files of the type; folders stay";
    EXPECT_EQ(Offered({FourCC("JPEG"), FourCC("PNGf")}, 1, where), (Names{"Folder", "photo.jpg", "raw", "Tool.app"}))
        << "only the first count types";
    EXPECT_EQ(Offered({FourCC("JPEG"), FourCC("PNGf")}, 2, where),
              (Names{"Folder", "photo.jpg", "pic.png", "raw", "Tool.app"}));
    EXPECT_EQ(Offered({FourCC("TIFF")}, -1, where),
              (Names{"doc.txt", "Folder", "photo.jpg", "pic.png", "raw", "Tool.app"}))
        << "count -1: every file, no filter";
    EXPECT_EQ(Offered({}, -1, where), (Names{"doc.txt", "Folder", "photo.jpg", "pic.png", "raw", "Tool.app"}));
    // Applications are bundles: offered as one item of type 'APPL' and chosen whole.
    EXPECT_EQ(Offered({FourCC("APPL")}, 1, where), (Names{"Folder", "Tool.app"}));
    std::string appPath;
    pv::files::RefToPath(where, appPath);
    appPath += "/Tool.app";
    pv::ui::driver::AnswerNextFileDialog(appPath.c_str());
    const OSType appl = FourCC("APPL");
    FSSpec spec;
    ASSERT_TRUE(Pv_standardgetfiledialog(&appl, 1, spec, &where));
    EXPECT_EQ(Name(spec), "Tool.app");
}

TEST_F(StandardFileDialogs, TheOpenDialogAnswersTheChosenFileOrLeavesTheSpecAlone) {
    const FSRef where = Folder("open", {{"keep.aco", 0, false, false}, {"skip.jpg", 0, false, false}});
    std::string folder;
    pv::files::RefToPath(where, folder);
    const OSType pal = FourCC("PALl");
    FSSpec spec;
    pv::ui::driver::AnswerNextFileDialog((folder + "/keep.aco").c_str());
    ASSERT_TRUE(Pv_standardgetfiledialog(&pal, 1, spec, &where));
    EXPECT_EQ(Name(spec), "keep.aco");
    std::string path;
    ASSERT_EQ(pv::files::SpecToPath(spec, path), noErr);
    EXPECT_EQ(path, folder + "/keep.aco");

    // A file the filter hides is not chosen; cancel and no input leave spec as it was.
    const FSSpec before = spec;
    testing::internal::CaptureStderr();
    pv::ui::driver::AnswerNextFileDialog((folder + "/skip.jpg").c_str());
    EXPECT_FALSE(Pv_standardgetfiledialog(&pal, 1, spec, &where));
    pv::ui::driver::AnswerNextFileDialog(nullptr);
    EXPECT_FALSE(Pv_standardgetfiledialog(&pal, 1, spec, &where));
    EXPECT_FALSE(Pv_standardgetfiledialog(&pal, 1, spec, &where));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no input, cancelled"), std::string::npos) << err;
    EXPECT_EQ(Name(spec), Name(before));
    EXPECT_EQ(spec.parID, before.parID);
}

TEST_F(StandardFileDialogs, TheSaveDialogAnswersTheNamedFile) {
    const FSRef where = Folder("save", {{"old.pict", 0, false, false}});
    std::string folder;
    pv::files::RefToPath(where, folder);
    FSSpec spec;
    pv::ui::driver::AnswerNextFileDialog((folder + "/new.pict").c_str());
    ASSERT_TRUE(Pv_standardputfiledialog(spec, P("\x06Prompt"), P("\x08old.pict"), P("\x05Title"), FourCC("PICT"), &where));
    EXPECT_EQ(Name(spec), "new.pict");
    std::string path;
    ASSERT_EQ(pv::files::SpecToPath(spec, path), noErr);
    EXPECT_EQ(path, folder + "/new.pict");
    EXPECT_FALSE(pvtest::FileSandbox::Exists(path)) << "the dialog writes nothing";

    const FSSpec before = spec;
    pv::ui::driver::AnswerNextFileDialog(nullptr);
    EXPECT_FALSE(Pv_standardputfiledialog(spec, P(""), P(""), P(""), FourCC("PICT"), &where));
    EXPECT_EQ(Name(spec), Name(before));
}

TEST_F(StandardFileDialogs, AskSaveMapsTheChoiceToItsAnswer) {
    struct Case {
        NavUserAction preset;
        SInt16 want;
    };
    for (const Case c : {Case{kNavUserActionSaveChanges, 1}, Case{kNavUserActionDontSaveChanges, 2},
                         Case{kNavUserActionCancel, 3}}) {
        pv::ui::driver::AnswerNextSaveChanges(c.preset);
        EXPECT_EQ(Prvasksave(CFStringCreateWithCString(nullptr, "Picture 1", kCFStringEncodingUTF8), true), c.want);
    }
    // Closed without a choice (nobody at the keyboard): cancel.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Prvasksave(CFStringCreateWithCString(nullptr, "Picture 2", kCFStringEncodingUTF8), false), 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[PV] Save changes dialog \"Picture 2\": no input, cancelled\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Prvasksave(nullptr, false), 3);
    testing::internal::GetCapturedStderr();
}

}  // namespace

// Names that an FSSpec cannot hold (more than 63 bytes, characters Mac Roman
// lacks) come back as an FSSpec that creates the file under the whole
// name the user typed.
TEST_F(StandardFileDialogs, TheSaveDialogKeepsLongAndUnicodeNames) {
    const FSRef where = Folder("long", {});
    std::string folder;
    pv::files::RefToPath(where, folder);
    const std::vector<std::string> names = {
        std::string(100, 'a') + ".jpg",
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xC3\xBC.jpg",
    };
    for (const std::string& name : names) {
        FSSpec spec;
        pv::ui::driver::AnswerNextFileDialog((folder + "/" + name).c_str());
        ASSERT_TRUE(Pv_standardputfiledialog(spec, P(""), P(""), P(""), FourCC("JPEG"), &where)) << name;
        ASSERT_EQ(FSpCreate(&spec, FourCC("PXVN"), FourCC("JPEG"), 0), noErr) << name;
        EXPECT_TRUE(pvtest::FileSandbox::Exists(folder + "/" + name)) << name;
    }
}
