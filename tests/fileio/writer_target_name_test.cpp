// Writers that store a name inside their file (XWD's window name, a Palm
// database's name, SGI's image name, the XPM array's name) store the name of
// the file the user saves to, also when the save writes it under the hidden
// temporary name that a batch run gives a long name first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bridges/PrvNames.h"
#include "foundation/FileHelpers.h"
#include "prefs/SaveCodes.h"
#include "platform/files/Files.h"
#include "save_test_support.h"

namespace {

using pvtest::FileSandbox;
namespace fs = std::filesystem;

class WriterTargetName : public pvtest::SaveFixture {};

TEST_F(WriterTargetName, WritersStoreTheTargetsNameNotTheTemporaryOne) {
    struct Fall {
        SInt16 code;
        const char* ziel;       // the name the file gets
        std::string erwartet;  // what must stand in the file
    };
    const Fall faelle[] = {
        {kXwdcode, "Harbour at night, long name.xwd", "Harbour at night, long name.xwd"},
        {kPgpfcode, "Harbour at night, long name.pdb", "Harbour at night, long name"},
        {kSgicode, "Harbour at night, long name.sgi", "Harbour at night, long name.sgi"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.ziel);
        G_origingParameterPtr->Saveformatselection = f.code;
        Bildrec* b = Bild(8, 6, Speicherformateintragholen(f.code).typ, 8);
        // As the batch does for a target: the hidden name to write first and
        // the target's name beside it.
        FSSpec temporaer;
        ASSERT_EQ(pv::io::FreeSaveName(Spec("x"), "tmp", temporaer), noErr);
        HFSUniStr255 uni{};
        PrvPStringToHFSUniStr(Str255(f.ziel), &uni, kCFStringEncodingMacRoman);
        SInt32 flag = 1;
        ASSERT_TRUE(Bildspeichern(b, temporaer, uni, flag, false, true, false, false, 1, true, einstellungen));
        // Whatever name the file has now, it holds the target's name and no
        // trace of the hidden one.
        std::string inhalt;
        for (const auto& e : fs::directory_iterator(ordner))
            if (e.path().filename() != "x") inhalt += FileSandbox::Read(e.path().string());
        ASSERT_FALSE(inhalt.empty());
        EXPECT_NE(inhalt.find(f.erwartet), std::string::npos);
        EXPECT_EQ(inhalt.find(".pv-save-"), std::string::npos);
        for (const auto& e : fs::directory_iterator(ordner)) fs::remove(e.path());
    }
}

}  // namespace
