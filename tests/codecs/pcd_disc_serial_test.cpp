// The Photo CD disc serial from PHOTO_CD/INFO.PCD under a mount point.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "codecs/PcdDiscSerial.h"
#include "../platform/files_test_util.h"

namespace {

// Gives 30 bytes when the serial field has its 12: 8 of signature, 2 binary, 12 of serial, 8 of
// times. The explicit length keeps the zero byte, at which a C string would end.
std::string InfoRecord(const std::string& serialField) {
    std::string r = "PHOTO_CD";
    r += std::string("\x01\x00", 2);
    r += serialField;
    r += std::string(8, '\x11');  // creation and modification times
    return r;
}

TEST(PcdDiscSerialTest, SerialFromTheInformationFile) {
    pvtest::TempHome home;
    struct Case {
        const char* folder;
        const char* file;
        std::string record;
        SInt16 status;
        std::string serial;
    };
    // Folder and file are found in upper or lower case, with or without ;1. A serial ends at its
    // first zero byte. Failures give -36 for a record cut to 9 bytes, -1 for a wrong signature and
    // -43 for a missing file.
    const Case cases[] = {
        {"PHOTO_CD", "INFO.PCD;1", InfoRecord("123456789012"), 0, "123456789012"},
        {"photo_cd", "info.pcd", InfoRecord(std::string("ABC\0\0\0\0\0\0\0\0\0", 12)), 0, "ABC"},
        {"Photo_CD", "INFO.PCD", InfoRecord(std::string(12, '\0')), 0, ""},
        {"PHOTO_CD", "INFO.PCD", "PHOTO_CD\x01", -36, ""},
        {"PHOTO_CD", "INFO.PCD", InfoRecord("123456789012").replace(0, 5, "VIDEO"), -1, ""},
        {"PHOTO_CD", "OTHER.PCD", InfoRecord("123456789012"), -43, ""},
    };
    int n = 0;
    for (const Case& k : cases) {
        const std::string volume = home.path("disc " + std::to_string(n++));
        ASSERT_EQ(mkdir(volume.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((volume + "/" + k.folder).c_str(), 0700), 0);
        pvtest::WriteBytes(volume + "/" + k.folder + "/" + k.file, k.record);
        // The old text shows that the serial is emptied on failure and when the field is all
        // zeros.
        Str255 serial("stale");
        EXPECT_EQ(PcdReadDiscSerialAt(serial, (volume + "/").c_str()), k.status) << k.file;
        EXPECT_EQ(std::string(serial.view()), k.serial) << k.file;
    }
    Str255 serial("stale");
    EXPECT_EQ(PcdReadDiscSerialAt(serial, home.path("no such volume").c_str()), -43);
    EXPECT_EQ(serial.length(), 0);
    // The mount point of a file in the private folder lies above it.
    const std::string mount = PcdMountPointOf(home.path("disc 0/PHOTO_CD/INFO.PCD;1"));
    EXPECT_FALSE(mount.empty());
    // rfind at position 0 tests for a prefix; the root mount "/" is replaced by an empty string,
    // which fits any path.
    EXPECT_EQ(home.path("disc 0").rfind(mount == "/" ? "" : mount, 0), 0u);
}

}  // namespace
