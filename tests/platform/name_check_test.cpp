// Names typed for a file: which the file layer refuses, and how a typed
// colon is kept as a colon on disk.
#include <gtest/gtest.h>

#include <string>

#include "platform/files/Files.h"
#include "platform/files/NameCheck.h"
#include "platform/text/TextEncoding.h"

namespace {

TEST(TypedNames, RefusedAndAcceptedNames) {
    struct Row {
        const char* typed;
        OSErr status;
        const char16_t* unicode;  // the Unicode name when accepted
    };
    const std::string longest(255, 'x'), tooLong(256, 'x');
    const Row rows[] = {
        {"", bdNamErr, nullptr},
        {".", bdNamErr, nullptr},
        {"..", bdNamErr, nullptr},
        {"../x", bdNamErr, nullptr},
        {"a/b", bdNamErr, nullptr},
        {"/", bdNamErr, nullptr},
        {"A.jpg", noErr, u"A.jpg"},
        {"...", noErr, u"..."},
        {".hidden", noErr, u".hidden"},
        {"time 10:30.jpg", noErr, u"time 10/30.jpg"},  // a colon on disk
        {"Gr\xC3\xBC\xC3\x9F" "e.png", noErr, u"Gr\u00FC\u00DFe.png"},
        {longest.c_str(), noErr, nullptr},
        {tooLong.c_str(), errFSNameTooLong, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        HFSUniStr255 name;
        name.length = 7;
        const std::u16string typed = pv::text::Utf8ToUtf16(row.typed);
        EXPECT_EQ(pv::files::TypedNameToUnicode(typed, name), row.status);
        if (row.status != noErr) {
            EXPECT_EQ(name.length, 7) << "left untouched on refusal";
            continue;
        }
        if (row.unicode)
            EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name.unicode), name.length), row.unicode);
        EXPECT_EQ(pv::files::UnicodeNameAsTyped(name), typed) << "shown again as typed";
    }
    // A NUL inside the text, and a disk form over 255 bytes from fewer characters.
    HFSUniStr255 name;
    EXPECT_EQ(pv::files::TypedNameToUnicode(std::u16string(u"a\0b", 3), name), bdNamErr);
    std::u16string wide(200, u'\u00E9');
    EXPECT_EQ(pv::files::TypedNameToUnicode(wide, name), errFSNameTooLong);
}

// Disk names that are not UTF-8 (Latin-1 names, stray bytes) go to their
// Unicode names and back byte for byte; Unicode names that would not come
// back as themselves are refused.
TEST(DiskNames, BytesThatAreNoUtf8ComeBackAsTheyWere) {
    const std::string disk[] = {"bad\xff\xfe.jpg", "\xe9t\xe9.png", "cut \xe6\x97.tif", "\xc3\xa9\xc3", "a:b \xf0\x9f\x98\x80"};
    for (const std::string& d : disk) {
        SCOPED_TRACE(d);
        const std::u16string name = pv::files::DiskNameToUnicode(d);
        std::string back;
        ASSERT_EQ(pv::files::UnicodeNameToDisk(name, back), noErr);
        EXPECT_EQ(back, d);
    }
    EXPECT_EQ(pv::files::DiskNameToUnicode("x\xff"), (std::u16string{u'x', char16_t(0xDCFF)}));
    const std::u16string refused[] = {
        {u'a', char16_t(0xD83D)},                  // a high surrogate alone
        {char16_t(0xDC41)},                        // a low one that stands for no byte
        {char16_t(0xDCC3), char16_t(0xDCA9)},      // bytes that make "é" on the disk
    };
    for (const std::u16string& name : refused) {
        std::string disk;
        EXPECT_EQ(pv::files::UnicodeNameToDisk(name, disk), bdNamErr) << int(name.back());
    }
}

}  // namespace
