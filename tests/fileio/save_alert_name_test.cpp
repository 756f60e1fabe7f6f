// A save over an existing file writes a temporary sibling first; when the
// write fails, what the user reads names the file saved to, never the
// sibling, and the old file stays as it was with no temporary file left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prefs/SaveCodes.h"
#include "platform/files/Folders.h"
#include "save_test_support.h"

namespace {

using pvtest::FileSandbox;

class SaveAlertName : public pvtest::SaveFixture {
protected:
    static constexpr const char* kAlt = "old contents, to be kept";

    // Saves a w x h image (depth `tiefe`) as `code` over an existing file
    // `name`, the write failing after `bytes` bytes when bytes >= 0; returns
    // what went to standard error. The old file must be kept.
    std::string Fehlschlagen(SInt16 code, const std::string& name, SInt32 w, SInt32 h, int tiefe, SInt64 bytes,
                             SInt32 modus) {
        FileSandbox::Write(Pfad(name), kAlt);
        Bildrec* b = Bild(w, h, Speicherformateintragholen(code).typ, tiefe);
        G_origingParameterPtr->Saveformatselection = code;
        if (bytes >= 0) pv::files::InjectWriteFailureAfter(bytes);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Speichern(b, name, modus));
        const std::string err = testing::internal::GetCapturedStderr();
        pv::files::ClearWriteFailureInjection();
        EXPECT_EQ(FileSandbox::Read(Pfad(name)), kAlt);
        EXPECT_EQ(Reste(), std::vector<std::string>{});
        return err;
    }

    // The error file `index` on the desktop ("" when there is none).
    static std::string Fehlerdatei(SInt16 index) {
        SInt16 volume = 0;
        SInt32 ordner = 0;
        if (FindFolder(kOnSystemDisk, kDesktopFolderType, kCreateFolder, &volume, &ordner) != noErr) return "";
        Str255 name;
        PVGetIndString(name, 181, index);
        FSSpec spec;
        std::string pfad;
        FSMakeFSSpec(volume, ordner, name, &spec);
        if (pv::files::SpecToPath(spec, pfad) != noErr) return "";
        return FileSandbox::Read(pfad);
    }
};

// Each writer fails its own way: a full disk part way through the data, or
// an image the format cannot hold.
TEST_F(SaveAlertName, AFailedWriteOverAFileNamesThatFile) {
    struct Case {
        const char* what;
        SInt16 code;
        const char* name;
        SInt32 w, h;
        int tiefe;
        SInt64 bytes;  // < 0: no write failure
    };
    const Case cases[] = {
        {"PNG, disk full", kPngcode, "old.png", 40, 30, 32, 200},
        {"JPEG 2000, disk full", kJpeg2000code, "old.jp2", 40, 30, 32, 200},
        {"GIF, too wide", kGifcode, "old.gif", 32769, 1, 8, -1},
        {"Psion, too large", kPsioncode, "old.pic", 1024, 520, 8, -1},
        {"colour icon, too wide", kCicncode, "old.cicn", 32768, 1, 32, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string err = Fehlschlagen(c.code, c.name, c.w, c.h, c.tiefe, c.bytes, 0);
        EXPECT_NE(err.find("[PV] Alert"), std::string::npos) << err;
        EXPECT_NE(err.find(std::string(" ") + c.name), std::string::npos) << err;
        EXPECT_EQ(err.find(".tmp"), std::string::npos) << err;
    }
}

// In batch runs the message goes to the cancellable batch alert, or with
// "batch show errors" to the error file on the desktop; a script or a caller
// that collects messages gets the text. All of them name the file.
TEST_F(SaveAlertName, BatchAndCollectedMessagesNameTheFile) {
    G_origingParameterPtr->Batchshowerrors = 0;
    std::string err = Fehlschlagen(kPngcode, "batch.png", 40, 30, 32, 200, 1);
    EXPECT_NE(err.find("Alert 2002"), std::string::npos) << err;
    EXPECT_NE(err.find("file batch.png"), std::string::npos) << err;
    EXPECT_EQ(err.find(".tmp"), std::string::npos) << err;

    // (A full disk would keep the error file from being written too.)
    G_origingParameterPtr->Batchshowerrors = 1;
    G_fehlerindateispecrec = Spec("source.bmp");
    EXPECT_EQ(Fehlschlagen(kGifcode, "batch.gif", 32769, 1, 8, -1, 1), "");
    const std::string datei = Fehlerdatei(1);
    EXPECT_NE(datei.find(" batch.gif "), std::string::npos) << datei;
    EXPECT_NE(datei.find(Pfad("source.bmp")), std::string::npos) << datei;
    EXPECT_EQ(datei.find(".tmp"), std::string::npos) << datei;

    G_messagenormal = false;
    G_messagestr.clear();
    Fehlschlagen(kJpeg2000code, "collected.jp2", 40, 30, 32, 200, 0);
    G_messagenormal = true;
    EXPECT_NE(G_messagestr.str().find("file collected.jp2"), std::string::npos) << G_messagestr.str();
    EXPECT_EQ(G_messagestr.str().find(".tmp"), std::string::npos) << G_messagestr.str();

    // The names apply only while the write lasts.
    G_messagenormal = false;
    ALRTOK(29, Str255("x"), Str255("0.tmp"), 0);
    G_messagenormal = true;
    EXPECT_NE(G_messagestr.str().find("0.tmp"), std::string::npos) << G_messagestr.str();
}

}  // namespace
