// Names typed for a file: which the file layer refuses, and how a typed
// colon is kept as a colon on disk.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
