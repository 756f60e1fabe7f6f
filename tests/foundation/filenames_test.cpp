#include <gtest/gtest.h>

#include "foundation/FileNames.h"

TEST(FileNames, ExtensionSplitting) {
    struct Case {
        const char* in;
        const char* name;
        const char* ext;
    };
    const Case cases[] = {{"photo.JPG", "photo", "JPG"},     {"archive.tar.gz", "archive.tar", "gz"},
                          {"notes.a-b", "notes.a-b", ""},   {".profile", "", "profile"},
                          {"plain", "plain", ""},           {"trailing.", "trailing", ""}};
    for (const Case& c : cases) {
        Str255 name(c.in), ext("junk");
        Nameextensionsplitten(name, ext);
        EXPECT_EQ(name, c.name) << c.in;
        EXPECT_EQ(ext, c.ext) << c.in;
    }
}

TEST(FileNames, InsertAndPathBuffer) {
    Str255 t("xyz");
    Pvinsertstr255(Str255("ab"), t, 1);
    EXPECT_EQ(t, "abxyz");
    Str255 u("xyz");
    Pvinsertstr255(Str255("ab"), u, 5);
    EXPECT_EQ(u, "xyz");
    Pvinsertstr255(Str255("ab"), u, 4);
    EXPECT_EQ(u, "xyzab");
    Str255 full(std::string(250, 'a'));
    Pvinsertstr255(Str255("0123456789"), full, 2);
    EXPECT_EQ(full.length(), 255);
    EXPECT_EQ(full.view().substr(0, 7), "a012345");

    char buffer[12];
    SInt32 length = 0;
    buffer[0] = 0;
    EXPECT_TRUE(Stringinpathvorhaengen(Str255("file"), buffer, sizeof buffer, length));
    EXPECT_TRUE(Stringinpathvorhaengen(Str255("dir/"), buffer, sizeof buffer, length));
    EXPECT_STREQ(buffer, "dir/file");
    EXPECT_FALSE(Stringinpathvorhaengen(Str255("toolong"), buffer, sizeof buffer, length));
    EXPECT_STREQ(buffer, "dir/file");

    const UInt8 digits[] = {'2', '0', '2', '4', '1', '2'};
    SInt32 pos = 0;
    EXPECT_EQ(Zahlausarrayholen(digits, 6, pos, 4), 2024);
    EXPECT_EQ(Zahlausarrayholen(digits, 6, pos, 2), 12);
    EXPECT_EQ(pos, 6);
    EXPECT_EQ(Zahlausarrayholen(digits, 6, pos, 2), 0);  // past the end
}

// A UTF-8 name as an HFS Unicode name: cut at 255 units, a character outside
// the Basic Multilingual Plane (two units) kept whole or left out whole; the
// typed form of a name keeps what the field could not show.
TEST(FileNames, UnicodeNamesAndTypedNames) {
    const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
    struct Fall {
        std::string name;
        UInt16 length;
        char16_t last;
    };
    const Fall faelle[] = {
        {std::string(254, 'a') + emoji, 254, u'a'},           // would end in half a character
        {std::string(253, 'a') + emoji + "b", 255, 0xDE00},  // the character fits whole
        {std::string(255, 'a') + emoji, 255, u'a'},
        {std::string(300, 'b'), 255, u'b'},
        {"Fr\xC3\xBCh" + emoji, 6, 0xDE00},
    };
    for (const Fall& f : faelle) {
        const HFSUniStr255 h = Unicodenameaus(f.name);
        EXPECT_EQ(h.length, f.length) << f.name.size();
        if (h.length) EXPECT_EQ(h.unicode[h.length - 1], f.last) << f.name.size();
    }
    EXPECT_EQ(Unicodenameaus("").length, 0);

    const std::string moskau = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0";  // Москва
    EXPECT_EQ(Getippternamen(moskau + ".jpg", "??????-2.jpg"), moskau + "-2.jpg");
    EXPECT_EQ(Getippternamen(moskau + ".jpg", "??????.JPG"), moskau + ".JPG");
    EXPECT_EQ(Getippternamen(moskau + ".jpg", "neu.jpg"), "neu.jpg");
    EXPECT_EQ(Getippternamen("Foto " + moskau, "Bild ??????"), "Bild " + moskau);  // kept at the end
}
