// Saving at quit and loading at the next start, over the whole key table and
// the further settings records.
#include <sys/stat.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "batch/Aktionen.h"
#include "bridges/PrvPrefs.h"
#include "browser/BrowserSettings.h"
#include "metadata/KeywordStore.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "prefs/ParameterrecImage.h"
#include "prefs/PrefsSecrets.h"
#include "prefs/SettingsRecords.h"
#include "prefs_test_support.h"
#include "printing/PrintObjects.h"
#include "slideshow/SlideshowSettings.h"

namespace {

using namespace pv::prefs;
using pv::prefs::testing::PrefsStoreTest;

SInt32 S32(const std::vector<UInt8>& b, std::size_t at) {
    return SInt32(UInt32(b[at]) | (UInt32(b[at + 1]) << 8) | (UInt32(b[at + 2]) << 16) | (UInt32(b[at + 3]) << 24));
}
SInt16 S16(const std::vector<UInt8>& b, std::size_t at) { return SInt16(UInt16(b[at] | (b[at + 1] << 8))); }

// The value the store must hold for a row, worked out from the record's
// image by the rules of the stored form (independently of the writer).
PlistValue ExpectedValue(const KeyRow& row, const std::vector<UInt8>& image) {
    const auto at = std::size_t(row.offset);
    switch (row.kind) {
        case Fieldkind::Marker: return PlistValue::Integer(1);
        case Fieldkind::Int32: return PlistValue::Integer(S32(image, at));
        case Fieldkind::Flag: return PlistValue::Integer(image[at] != 0 ? 1 : 0);
        case Fieldkind::Int16: return PlistValue::Integer(S16(image, at));
        case Fieldkind::Character: return PlistValue::Integer(image[at]);
        case Fieldkind::Point:
            return PlistValue::Integer(SInt32(UInt32(UInt16(S16(image, at))) | (UInt32(UInt16(S16(image, at + 2))) << 16)));
        case Fieldkind::Double: {
            UInt64 bits = 0;
            for (int i = 7; i >= 0; --i) bits = (bits << 8) | image[at + std::size_t(i)];
            return PlistValue::Real(std::bit_cast<double>(bits));
        }
        case Fieldkind::Fixed: return PlistValue::Real(S32(image, at) / 65536.0);
        case Fieldkind::Colour: {
            char text[8];
            std::snprintf(text, sizeof text, "#%02X%02X%02X", image[at + 1], image[at + 3], image[at + 5]);
            return PlistValue::String(text);
        }
        case Fieldkind::Code: {
            const char c[4] = {char(image[at + 3]), char(image[at + 2]), char(image[at + 1]), char(image[at])};
            return PlistValue::String(pv::text::MacRomanToUtf8(std::string_view(c, 4)));
        }
        case Fieldkind::Text:
            return PlistValue::String(
                pv::text::MacRomanToUtf8(std::string_view(reinterpret_cast<const char*>(&image[at + 1]), image[at])));
        case Fieldkind::Bytes: return PlistValue::Data(&image[at], std::size_t(row.length));
    }
    return {};
}

// The stored keys of a row and the value each must hold.
std::vector<std::pair<std::string, PlistValue>> ExpectedEntries(const KeyRow& row, const std::vector<UInt8>& image) {
    if (row.layout == Datalayout::Textrec && row.length == 36) {
        std::vector<std::pair<std::string, PlistValue>> slots;
        for (int slot = 0; slot < 3; ++slot) {
            const std::string key =
                std::string(row.key) + (slot ? " " + std::to_string(slot) : std::string()) + " i386";
            slots.emplace_back(key, PlistValue::Data(&image[std::size_t(row.offset + 12 * slot)], 12));
        }
        return slots;
    }
    std::string key = row.ownKey ? row.ownKey : row.key;
    if (row.stored == Storedkind::Data) key += " i386";
    return {{key, ExpectedValue(row, image)}};
}

class PrefsRoundTrip : public PrefsStoreTest {};

// The first start finds no stored settings; at quit every key of the table
// is written with its default, and the next start reads back a record equal
// to the first run's, byte for byte.
TEST_F(PrefsRoundTrip, FirstStartSavesEveryDefaultAndTheNextStartReadsThemBack) {
    Start();
    const std::vector<UInt8> first = WriteParameterrecImage(*G_origingParameterPtr);
    EXPECT_EQ(G_origingParameterPtr->Version, 880);
    EXPECT_EQ(G_origingParameterPtr->Listseparator, ";");
    ASSERT_TRUE(Prefssichern());

    const PlistDict store = ReadStore("first");
    ASSERT_TRUE(store.count("universal prefs valid"));
    EXPECT_EQ(store.at("universal prefs valid"), PlistValue::Integer(1));
    std::size_t entries = 0;
    for (const KeyRow& row : KeyTable()) {
        for (const auto& [key, value] : ExpectedEntries(row, first)) {
            ++entries;
            const auto it = store.find(key);
            ASSERT_NE(it, store.end()) << "missing key: " << key;
            EXPECT_EQ(it->second, value) << key;
        }
    }
    EXPECT_EQ(entries, 1274u + 2u);  // the list text styles take three keys

    RestartFrom("first", "second");
    Start();
    EXPECT_EQ(WriteParameterrecImage(*G_origingParameterPtr), first);
}

// Every field set to a value of its own survives a save and a restart.
TEST_F(PrefsRoundTrip, EveryChangedFieldSurvivesARestart) {
    Start();
    Parameterrec& rec = *G_origingParameterPtr;
    for (const KeyRow& row : KeyTable()) {
        const SInt32 n = row.number;
        void* f = FieldAddress(rec, row);
        switch (row.kind) {
            case Fieldkind::Int32: *static_cast<SInt32*>(f) = n * 1000003; break;
            case Fieldkind::Flag: *static_cast<UInt8*>(f) = UInt8(n % 2); break;
            case Fieldkind::Int16: *static_cast<SInt16*>(f) = SInt16(n * 37 - 20000); break;
            case Fieldkind::Character: *static_cast<UInt8*>(f) = UInt8(n + 100); break;
            case Fieldkind::Point: *static_cast<Point*>(f) = Point{SInt16(n), SInt16(-n)}; break;
            case Fieldkind::Double: *static_cast<double*>(f) = n + 0.1; break;
            case Fieldkind::Fixed: *static_cast<Fixed*>(f) = n * 65536 + 0x4321; break;
            case Fieldkind::Colour:
                *static_cast<RGBColor*>(f) =
                    RGBColor{UInt16((n % 256) * 257), UInt16((n * 3 % 256) * 257), UInt16((n * 7 % 256) * 257)};
                break;
            case Fieldkind::Code: {
                const char c[5] = {char('A' + n % 26), char('a' + n % 7), '*', char('0' + n % 10), 0};
                *static_cast<OSType*>(f) = FourCC(c);
                break;
            }
            case Fieldkind::Text:
                static_cast<Str255*>(f)->assign("text " + std::to_string(n) + " \xE9");  // Mac Roman e-acute
                break;
            case Fieldkind::Bytes: {
                std::vector<UInt8> bytes(std::size_t(row.length));
                for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = UInt8(i * 7 + std::size_t(n));
                DecodeField(bytes, row, rec);
                break;
            }
            case Fieldkind::Marker: break;
        }
    }
    // Values the loader brings into range are given in range.
    rec.Editscalingalgorithm = 7;
    rec.Printbehaviour = 2;
    rec.Savepreviewkind = 1;
    rec.Renameresetcounter = 0;
    rec.Openrecentmaxan = 10;
    std::vector<std::vector<UInt8>> saved;
    for (const KeyRow& row : KeyTable()) saved.push_back(EncodeField(rec, row));
    ASSERT_TRUE(Prefssichern());

    RestartFrom("first", "second");
    Start();
    const auto rows = KeyTable();
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(EncodeField(*G_origingParameterPtr, rows[i]), saved[i]) << rows[i].key;
}

// The records, lists and aliases outside the main record.
TEST_F(PrefsRoundTrip, FurtherSettingsSurviveARestart) {
    Start();
    const std::string files = root_ + "/files";
    std::filesystem::create_directories(files);
    auto aliasOf = [&](const std::string& name) {
        std::ofstream(files + "/" + name) << name;
        FSSpec spec;
        EXPECT_EQ(pv::files::PathToSpec(files + "/" + name, spec), noErr);
        AliasHandle alias = nullptr;
        EXPECT_EQ(Newaliasfuerfile(spec, alias), noErr);
        return alias;
    };
    auto bytesOf = [](Handle h) {
        return h ? std::vector<UInt8>(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + GetHandleSize(h))
                 : std::vector<UInt8>();
    };

    G_origingParameterPtr->Displayrememberrecentfiles = 1;
    G_origingParameterPtr->Openrecentmaxan = 10;
    G_prefstrptr->str[4].assign("pictures");
    G_prefstrptr->str[kPrefstrUploadServer].assign("ftp://example.org");
    G_prefstrptr->str[kPrefstrUploadPassword].assign("s3cret\xA7pass");
    G_dialogposptr->pos[7] = (40 << 16) | 30;
    G_notearr[54] = 1;
    G_palettearr[255] = RGBColor{1, 2, 3};
    G_savefilteraktivarr[84] = 1;
    SetStringHandle(G_sicherneigeneendungarr[11], Str255("JPEG"));
    G_historytitlehdl = NewHandleClear(kHistorySlots * 256);
    std::memcpy(*G_historytitlehdl, "\x05title", 6);
    std::memcpy(*G_historytitlehdl + 9 * 256, "\x04last", 5);
    DisposeHandle(G_htmlhead);
    G_htmlhead = nullptr;
    PtrToHand("<head>", &G_htmlhead, 6);
    G_badpixelhdl = NewHandleClear(kBadpixelSize);
    (*G_badpixelhdl)[kBadpixelSize - 1] = 9;
    const UInt8 keywords[] = {0, 0, 0, 1, 3, 'c', 'a', 't'};
    Keywordloadfromrecord(keywords, sizeof keywords);
    PtrToHand("page", &G_pageformat, 4);
    G_searchrec.image[8707] = 3;
    Speicherwortsetzen(*G_saveprefsptr, 100, 55);
    G_folderposanz = 2;
    G_folderposptr[1] = Folderposition{3, 4, -1, 77};
    G_slideshowsettingsptr->image[231] = 6;
    PtrToHand("fx", &Geffekthdl, 2);
    Aktionenloeschen();
    for (int i = 0; i < 3; ++i) {
        Aktionrec a = Aktionneu(5);
        ASSERT_NE(a, nullptr);
        Aktionbytesetzen(a, 100, UInt8(i + 1));
        Aktionanhaengen(a);
    }

    G_recentrec.Recentfilelist = 2;
    G_recentrec.Recentfilealias[0] = aliasOf("reopen0");
    G_recentrec.Recentfilealias[1] = aliasOf("reopen1");
    Folderrec& f = *G_folderptr;
    f.Recentitems[0] = aliasOf("recent0");
    f.Recentitems[2] = aliasOf("recent2");
    f.Slideshowmovefolder[29] = aliasOf("move29");
    f.SRGBalias = aliasOf("srgb");
    f.Externaleditor[9] = aliasOf("editor9");
    f.Backgroundportrait = aliasOf("portrait");
    const SInt32 favourites = f.Favoritecount;
    ASSERT_EQ(favourites, 3);  // pictures, movies and home
    const std::vector<UInt8> favourite2 = bytesOf(f.Favoritebrowseritems[2]);

    ASSERT_TRUE(Prefssichern());

    // The password is in no form in the property list, only in the
    // secrets file, which only the user can read.
    const std::string plist = ReadFile(PlistPath("first"));
    EXPECT_EQ(plist.find("s3cret"), std::string::npos);
    const PlistDict store = ReadStore("first");
    EXPECT_FALSE(store.count("string 33"));
    EXPECT_EQ(store.at("string 31"), PlistValue::String("ftp://example.org"));
    struct stat st {};
    ASSERT_EQ(stat(SecretsFile("first").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The action sets: 0 to 2, each with record version 1 and the link slot
    // stored as zero, and no "batch 3".
    for (int i = 0; i < 3; ++i) {
        const PlistValue& v = store.at("batch " + std::to_string(i));
        ASSERT_EQ(v.data.size(), 2300u);
        EXPECT_EQ(v.data[0], 1);
        EXPECT_EQ(v.data[2], 5);
        EXPECT_EQ(v.data[100], i + 1);
        for (int k = 2296; k < 2300; ++k) EXPECT_EQ(v.data[k], 0) << i;
    }
    EXPECT_FALSE(store.count("batch 3"));
    EXPECT_EQ(store.at("favorite count"), PlistValue::Data("\x03\x00\x00\x00", 4));
    EXPECT_EQ(store.at("folder position data i386").data.size(), 28u);
    EXPECT_TRUE(store.count("recent items"));
    EXPECT_FALSE(store.count("recent items 1"));  // an empty slot removes its key
    EXPECT_TRUE(store.count("recent items 2"));

    RestartFrom("first", "second");
    Start();
    EXPECT_EQ(G_prefstrptr->str[4], "pictures");
    EXPECT_EQ(G_prefstrptr->str[kPrefstrUploadPassword], "s3cret\xA7pass");
    EXPECT_EQ(G_dialogposptr->pos[7], (40 << 16) | 30);
    EXPECT_EQ(G_notearr[54], 1);
    EXPECT_EQ(G_palettearr[255].blue, 3);
    EXPECT_EQ(G_savefilteraktivarr[84], 1);
    EXPECT_EQ(StringFromHandle(G_sicherneigeneendungarr[11]), "JPEG");
    ASSERT_NE(G_historytitlehdl, nullptr);
    EXPECT_EQ(std::string(*G_historytitlehdl + 9 * 256 + 1, 4), "last");
    EXPECT_EQ(bytesOf(G_htmlhead), std::vector<UInt8>({'<', 'h', 'e', 'a', 'd', '>'}));
    ASSERT_NE(G_badpixelhdl, nullptr);
    EXPECT_EQ(GetHandleSize(G_badpixelhdl), kBadpixelSize);
    EXPECT_EQ((*G_badpixelhdl)[kBadpixelSize - 1], 9);
    SInt32 length = 0;
    Ptr block = Keywordcreatesaverecord(length);
    ASSERT_EQ(length, SInt32(sizeof keywords));
    EXPECT_EQ(std::memcmp(block, keywords, sizeof keywords), 0);
    DisposePtr(block);
    EXPECT_EQ(bytesOf(G_pageformat), std::vector<UInt8>({'p', 'a', 'g', 'e'}));
    EXPECT_EQ(G_searchrec.image[8707], 3);
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, 100), 55);
    ASSERT_EQ(G_folderposanz, 2);
    EXPECT_EQ(G_folderposptr[1].volume, -1);
    EXPECT_EQ(G_folderposptr[1].folderID, 77);
    EXPECT_EQ(G_slideshowsettingsptr->image[231], 6);
    EXPECT_EQ(bytesOf(Geffekthdl), std::vector<UInt8>({'f', 'x'}));
    ASSERT_EQ(Aktionenanzahl(), 3);
    {
        Aktionrec third = Aktionnaechste(Aktionnaechste(G_anfaktionhdl));
        ASSERT_NE(third, nullptr);
        EXPECT_EQ(Aktionart(third), 5);
        EXPECT_EQ(Aktionbyte(third, 100), 3);
    }

    EXPECT_EQ(G_recentrec.Recentfilelist, 2);
    FSSpec spec;
    ASSERT_EQ(Getaliasspecrec(G_recentrec.Recentfilealias[1], spec), noErr);
    EXPECT_EQ(spec.name, "reopen1");
    EXPECT_EQ(f.Recentitemsanz, 2);  // counted as found; slot 1 stays nil
    EXPECT_EQ(f.Recentitems[1], nullptr);
    ASSERT_EQ(Getaliasspecrec(f.Recentitems[2], spec), noErr);
    EXPECT_EQ(spec.name, "recent2");
    for (auto [alias, name] : {std::pair{f.Slideshowmovefolder[29], "move29"}, std::pair{f.SRGBalias, "srgb"},
                               std::pair{f.Externaleditor[9], "editor9"},
                               std::pair{f.Backgroundportrait, "portrait"}}) {
        ASSERT_EQ(Getaliasspecrec(alias, spec), noErr) << name;
        EXPECT_EQ(spec.name, name);
    }
    EXPECT_EQ(f.Favoritecount, favourites);
    EXPECT_EQ(bytesOf(f.Favoritebrowseritems[2]), favourite2);
}

// The loader's own rules for the further settings.
TEST_F(PrefsRoundTrip, LoaderRulesOfTheFurtherSettings) {
    CFStringRef app = app_;
    std::vector<UInt8> action(2300, 0);
    action[0] = 1;
    action[2] = 7;
    action[2296] = 0xAB;  // the next link is cleared
    action[2299] = 0xAB;
    PrvPrefsSetData(Str255("batch 0"), 2300, action.data(), app);
    action[0] = 2;  // a later record version is passed over
    PrvPrefsSetData(Str255("batch 1"), 2300, action.data(), app);
    action[0] = 1;
    action[2] = 9;
    action[150] = 0x55;
    PrvPrefsSetData(Str255("batch 2"), 100, action.data(), app);  // short: brought to 2,300 bytes
    PrvPrefsSetData(Str255("batch 4"), 2300, action.data(), app);  // after the first gap: not read
    PrvPrefsSetLong(Str255("edit scaling algorithm"), 1, app);
    PrvPrefsSetLong(Str255("print behaviour"), 7, app);
    PrvPrefsSetLong(Str255("save preview kind"), -1, app);
    PrvPrefsSetLong(Str255("rename reset counter"), 1, app);
    PrvPrefsSetLong(Str255("twain scan counter"), 12, app);
    PrvPrefsSetPString(Str255("suffix 5"), Str255("Tiff"), app);
    PrvPrefsSetPString(Str255("title 1"), Str255("only the second"), app);
    PrvPrefsSetPString(Str255("string 33"), Str255("from an old store"), app);
    std::vector<UInt8> search(9000, 1);
    PrvPrefsSetData(Str255("last search i386"), SInt32(search.size()), search.data(), app);
    Start();

    ASSERT_EQ(Aktionenanzahl(), 2);
    Aktionrec second = Aktionnaechste(G_anfaktionhdl);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Aktionart(G_anfaktionhdl), 7);
    EXPECT_EQ(Aktionart(second), 9);
    EXPECT_EQ(GetHandleSize(second), 2300);
    EXPECT_EQ(Aktionnaechste(second), nullptr);
    EXPECT_EQ(Aktioni32(second, 2296), 0);  // lengthened with zeros
    EXPECT_EQ(Aktionbyte(second, 150), 0);
    EXPECT_EQ(G_origingParameterPtr->Editscalingalgorithm, 3);
    EXPECT_EQ(G_origingParameterPtr->Printbehaviour, 3);
    EXPECT_EQ(G_origingParameterPtr->Savepreviewkind, 0);
    EXPECT_EQ(G_origingParameterPtr->Twainscancounter, 0);
    EXPECT_EQ(StringFromHandle(G_sicherneigeneendungarr[5]), "Tiff");
    EXPECT_EQ(G_historytitlehdl, nullptr);  // entry 0 missing: the default stays
    EXPECT_EQ(G_prefstrptr->str[kPrefstrUploadPassword], "from an old store");
    // At the next save the password moves to the secrets file.
    ASSERT_TRUE(Prefssichern());
    EXPECT_FALSE(ReadStore("first").count("string 33"));
    Str255 secret;
    EXPECT_TRUE(ReadSecret(kPrefsApplicationID, "string 33", secret));
    EXPECT_EQ(secret, "from an old store");
}

// Standardsetzen's defaults outside the record.
TEST_F(PrefsRoundTrip, DefaultsOfTheFurtherSettings) {
    Standardsetzen();
    for (SInt16 n = 1; n <= kSaveformatCount; ++n) {
        const bool active = n == 1 || n == 3 || n == 4 || n == 9 || n == 11 || n == 12 || n == 15 || n == 26 ||
                            n == 69 || n == 73;
        EXPECT_EQ(G_savefilteraktivarr[n], active ? 1 : 0) << n;
        EXPECT_NE(G_sicherneigeneendungarr[n], nullptr) << n;
    }
    for (Handle h : {G_htmlbody, G_htmlafterbody, G_htmlbeforebody, G_htmlhead}) {
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(GetHandleSize(h), 0);
    }
    EXPECT_EQ(G_prefstrptr->str[121], "YYYY MM DD");
    EXPECT_EQ(G_prefstrptr->str[30], "target=\"_blank\"");
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, 196), 400);
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, 100), 90);
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, 200), 1024);
    const Parameterrec& rec = *G_origingParameterPtr;
    EXPECT_EQ(rec.Listmarginleft, SystemUsesMetric() ? 2.0 : 0.8);
    EXPECT_EQ(rec.Scalex, 0x10000);
    EXPECT_EQ(rec.Editleveltolerance, 32768);
    EXPECT_EQ(rec.Savepictresourcecreator, FourCC("RSED"));
    EXPECT_EQ(rec.Editredeyereplacecolor.red, 0x6A6A);
    EXPECT_EQ(rec.Savemoviesize, 9);
    EXPECT_EQ(rec.Userdefinedfilter[1][1], 1);
    EXPECT_EQ(rec.Multiscaleaddtoname[6], "_x880");
    EXPECT_EQ(rec.Browsercontextarray[34], 1);
    EXPECT_EQ(rec.Clipboardwindowposition.right - rec.Clipboardwindowposition.left, 300);
    // A new user has the Save commands and is asked before changes are lost.
    EXPECT_EQ(rec.Showsavecommand, 1);
    EXPECT_EQ(rec.Showallmenuitems, 1);
    // Opened files are listed under Open Recent.
    EXPECT_EQ(rec.Displayrememberrecentfiles, 1);
    EXPECT_EQ(rec.Openrecentmaxan, 10);
}

}  // namespace
