// Saving at quit and loading at the next start, over the whole key table and
// the further settings records.
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "records/Aktionen.h"
#include "bridges/PrvPrefs.h"
#include "foundation/InternalFonts.h"
#include "records/BrowserSettings.h"
#include "prefs/SaveCodes.h"
#include "records/KeywordStore.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "prefs/ParameterrecImage.h"
#include "prefs/PrefsSecrets.h"
#include "prefs/SettingsRecords.h"
#include "prefs_test_support.h"
#include "support/external_tools.h"
#include "support/test_paths.h"
#include "records/PrintObjects.h"
#include "records/SlideshowSettings.h"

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
    std::string key = row.ownKey[0] ? row.ownKey : row.key;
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
    // The file is read without the XML parser, as the XML parser reads it.
    PlistDict direct, parsed;
    EXPECT_TRUE(pv::prefs::detail::ParseWrittenFormForTesting(ReadFile(PlistPath("first")), direct));
    EXPECT_EQ(pv::prefs::detail::ParseWithXmlParserForTesting(ReadFile(PlistPath("first")), parsed), PlistStatus::ok);
    EXPECT_TRUE(direct == parsed);
    EXPECT_EQ(direct.size(), store.size());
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
    G_palettearr[255] = RGBColor{0x1234, 0x5678, 0x9ABC};  // each byte its own
    G_savefilteraktivarr[kT2bcode] = 1;
    SetStringHandle(G_sicherneigeneendungarr[kJpegcode], Str255("JPEG"));
    G_historytitlehdl = NewHandleClear(kHistorySlots * 256);
    std::memcpy(*G_historytitlehdl, "\x05title", 6);
    std::memcpy(*G_historytitlehdl + 9 * 256, "\x04last", 5);
    DisposeHandle(G_htmlhead);
    G_htmlhead = nullptr;
    PtrToHand("<head>", &G_htmlhead, 6);
    G_badpixelhdl = NewHandleClear(kBadpixelSize);
    (*G_badpixelhdl)[kBadpixelSize - 1] = 9;
    const UInt8 keywords[] = {0, 0, 0, 1, 3, 'c', 'a', 't', 0, 0, 0, 0};
    Keywordloadfromrecord(keywords, sizeof keywords);
    delete G_pageformat;
    G_pageformat = new pv::print::PageFormat;
    G_pageformat->paper = pv::print::Paper{"na_letter_8.5x11in", 612, 792, 18, 12, 18, 24};
    G_pageformat->orientation = 2;
    G_pageformat->resolution = {300, 600};
    delete G_printsettings;
    G_printsettings = new pv::print::PrintSettings;
    G_printsettings->printer = "pdf queue";
    G_printsettings->copies = 3;
    G_printsettings->firstPage = 2;
    G_printsettings->lastPage = 3;
    G_printsettings->jobName = "not kept";
    G_searchrec.anzahl = 32;
    G_searchrec.zeilen[31] = Suchkriterium{6, 2, Str255("beach"), 102400, 3u << 24};
    Speicherwortsetzen(*G_saveprefsptr, 100, 55);
    G_folderposanz = 2;
    G_folderposptr[1] = Folderposition{3, 4, -1, 77};
    G_slideshowsettingsptr->Pfeiletauschen = 0x06000000;  // the record's last byte
    PtrToHand("fx", &Geffekthdl, 2);
    Aktionenloeschen();
    for (int i = 0; i < 3; ++i) {
        Aktionrec* a = Aktionneu(5);
        ASSERT_NE(a, nullptr);
        a->Ganz[13] = i + 1;  // the int32 at 100
        Aktionanhaengen(a);
    }

    G_recentrec.Recentfilelist = 2;
    G_recentrec.Recentfilealias[0] = aliasOf("reopen0");
    G_recentrec.Recentfilealias[1] = aliasOf("reopen1");
    Folderrec& f = *G_folderptr;
    f.Recentitems[0] = aliasOf("recent0");
    f.Recentitems[2] = aliasOf("recent2");
    f.Slideshowmovefolder[29] = aliasOf("move29");
    // Loading wrote the generic profiles and keeps aliases to them.
    if (f.SRGBalias) DisposeHandle(reinterpret_cast<Handle>(f.SRGBalias));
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
    EXPECT_EQ(G_palettearr[255].red, 0x1234);
    EXPECT_EQ(G_palettearr[255].green, 0x5678);
    EXPECT_EQ(G_palettearr[255].blue, 0x9ABC);
    EXPECT_EQ(G_savefilteraktivarr[kT2bcode], 1);
    EXPECT_EQ(StringFromHandle(G_sicherneigeneendungarr[kJpegcode]), "JPEG");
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
    ASSERT_NE(G_pageformat, nullptr);
    EXPECT_EQ(G_pageformat->paper.name, "na_letter_8.5x11in");
    EXPECT_EQ(G_pageformat->paper.height, 792);
    EXPECT_EQ(G_pageformat->paper.bottom, 24);
    EXPECT_EQ(G_pageformat->orientation, 2);
    EXPECT_EQ(G_pageformat->resolution.v, 600);
    ASSERT_NE(G_printsettings, nullptr);
    EXPECT_EQ(G_printsettings->printer, "pdf queue");
    EXPECT_EQ(G_printsettings->copies, 3);
    EXPECT_EQ(G_printsettings->firstPage, 2u);
    EXPECT_EQ(G_printsettings->lastPage, 3u);
    EXPECT_EQ(G_printsettings->jobName, "");
    EXPECT_EQ(G_searchrec.anzahl, 32);
    EXPECT_EQ(G_searchrec.zeilen[31].Kriteriumart, 6);
    EXPECT_EQ(G_searchrec.zeilen[31].Kriteriumoperator, 2);
    EXPECT_EQ(G_searchrec.zeilen[31].Kriteriumtext, "beach");
    EXPECT_EQ(G_searchrec.zeilen[31].Kriteriumzahl, 102400);
    EXPECT_EQ(G_searchrec.zeilen[31].Kriteriumdatum, 3u << 24);
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, 100), 55);
    ASSERT_EQ(G_folderposanz, 2);
    EXPECT_EQ(G_folderposptr[1].volume, -1);
    EXPECT_EQ(G_folderposptr[1].folderID, 77);
    EXPECT_EQ(G_slideshowsettingsptr->Pfeiletauschen, 0x06000000);
    EXPECT_EQ(bytesOf(Geffekthdl), std::vector<UInt8>({'f', 'x'}));
    ASSERT_EQ(Aktionenanzahl(), 3);
    {
        Aktionrec* third = Aktionnaechste(Aktionnaechste(G_anfaktionhdl));
        ASSERT_NE(third, nullptr);
        EXPECT_EQ(third->Art, 5);
        EXPECT_EQ(third->Ganz[13], 3);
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
    Aktionrec* second = Aktionnaechste(G_anfaktionhdl);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(G_anfaktionhdl->Art, 7);
    EXPECT_EQ(second->Art, 9);
    EXPECT_EQ(Aktionnaechste(second), nullptr);
    const Aktionbytes stored = Aktionkodieren(*second);  // lengthened with zeros
    EXPECT_TRUE(std::all_of(stored.begin() + 100, stored.end(), [](UInt8 b) { return b == 0; }));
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

// The defaults give each save format its own extension from the program's
// list of them, item for item.
TEST_F(PrefsRoundTrip, TheDefaultsGiveEachFormatItsOwnExtensionFromTheList) {
    ReleaseSettings();
    *G_origingParameterPtr = Parameterrec{};
    Standardsetzen();
    int nonEmpty = 0;
    for (SInt16 n = 1; n <= kSaveformatCount; ++n) {
        Str255 listed;
        GetIndString(listed.data, 501, n);
        EXPECT_EQ(StringFromHandle(G_sicherneigeneendungarr[n]), listed) << n;
        nonEmpty += !listed.empty();
    }
    EXPECT_GT(nonEmpty, kSaveformatCount / 2);
    EXPECT_EQ(StringFromHandle(G_sicherneigeneendungarr[kJpegcode]), "jpg");
}

// A secret written empty removes its key from the secrets file; where there
// is no file, nothing is made and the write succeeds.
TEST_F(PrefsRoundTrip, AnEmptySecretRemovesItsKeyAndMakesNoFile) {
    UseConfig("first");
    std::filesystem::create_directories(root_ + "/first/pixvane");
    EXPECT_TRUE(WriteSecret(kPrefsApplicationID, "string 33", Str255()));
    EXPECT_FALSE(std::filesystem::exists(SecretsFile("first")));
    ASSERT_TRUE(WriteSecret(kPrefsApplicationID, "string 33", Str255("pass")));
    ASSERT_TRUE(WriteSecret(kPrefsApplicationID, "string 34", Str255("other")));
    Str255 secret;
    ASSERT_TRUE(ReadSecret(kPrefsApplicationID, "string 33", secret));
    EXPECT_EQ(secret, "pass");
    EXPECT_TRUE(WriteSecret(kPrefsApplicationID, "string 33", Str255()));
    EXPECT_FALSE(ReadSecret(kPrefsApplicationID, "string 33", secret));
    EXPECT_TRUE(ReadSecret(kPrefsApplicationID, "string 34", secret));
    EXPECT_EQ(secret, "other");
}

// A numeric field of the record as a number: integers as they are, fixed
// point as a real, a colour as 0xRRGGBB of its high bytes.
double FieldNumber(const Parameterrec& rec, const KeyRow& row) {
    const void* f = FieldAddress(rec, row);
    switch (row.kind) {
        case Fieldkind::Int32: return *static_cast<const SInt32*>(f);
        case Fieldkind::Flag:
        case Fieldkind::Character: return *static_cast<const UInt8*>(f);
        case Fieldkind::Int16: return *static_cast<const SInt16*>(f);
        case Fieldkind::Double: return *static_cast<const double*>(f);
        case Fieldkind::Fixed: return *static_cast<const Fixed*>(f) / 65536.0;
        case Fieldkind::Colour: {
            const auto& c = *static_cast<const RGBColor*>(f);
            return double((UInt32(c.red >> 8) << 16) | (UInt32(c.green >> 8) << 8) | UInt32(c.blue >> 8));
        }
        default: return -1e300;  // not a numeric field
    }
}

// The defaults that the preferences pages give to plain fields of the main
// record, page by page. "save always confirm overwrite" is left out: its
// direct default (2) stands for a new user.
struct PageDefaultCase {
    int page;
    const char* key;
    double value;
};
constexpr PageDefaultCase kPageDefaultCases[] = {
        {1, "detail window zoom", 200},
        {1, "display fixed tool windows", 0},
        {1, "display position base zero", 0},
        {1, "display reposition after resize", 0},
        {1, "display resize after scale", 1},
        {1, "display resize if smaller", 0},
        {1, "display show center in detail window", 0},
        {1, "display show details in window", 0},
        {1, "display show footer", 1},
        {1, "display show path", 0},
        {1, "display show tooltips", 1},
        {1, "display toolbox color icons", 1},
        {1, "display verify window bounds", 1},
        {1, "edit show rulers", 1},
        {1, "show animation window", 0},
        {1, "show detail window", 0},
        {1, "show information window", 1},
        {1, "show only one window", 0},
        {1, "show position window", 0},
        {1, "show reference window", 0},
        {1, "show toolbox window", 1},
        {1, "window arrange", 0},
        {1, "window auto position", 1},
        {2, "display picture monitor", 0},
        {2, "display text monitor", 1},
        {3, "browser use quicktime for preview", 1},
        {3, "display remember recent files", 1},
        {3, "open ask for untitled", 1},
        {3, "open only clear formats", 1},
        {3, "open recent max an", 10},
        {3, "open remove unused alpha channel", 0},
        {3, "open verify color table", 1},
        {3, "open warn before opening more than 10", 1},
        {4, "open allow pict smoothing", 0},
        {4, "open pict always  32bit", 0},
        {4, "open pict scan bitmaps", 0},
        {4, "vectorize scale", 0},
        {5, "open cgm number format", 0},
        {5, "open maximum metafile import size", 1024},
        {5, "open metafile font scale", 0.8},
        {5, "open metafile max y", 1024},
        {5, "open metafile minimum size", 1},
        {6, "open hpgl ignore illegal values", 1},
        {6, "open hpgl orientation", 0},
        {7, "display alpha white as transparent", 1},
        {7, "display fit to window after resize", 0},
        {7, "display quality", 1},
        {7, "display with alpha", 1},
        {7, "edit add border", 0},
        {7, "edit border size", 20},
        {7, "open display kind", 0},
        {7, "open display percent", 100},
        {8, "open lotus color support", 1},
        {9, "open fits max", 3},
        {9, "open fits min", 1},
        {9, "open fits points", 100},
        {9, "open fits show dialog", 1},
        {9, "open fits uses statistic", 1},
        {10, "open pcd ask", 1},
        {10, "open pcd resolution", 3},
        {11, "open jpeg from memory", 1},
        {11, "open jpeg jpegstream", 1},
        {11, "open jpeg show unknown tags", 0},
        {11, "open jpeg unknown unit", 1},
        {11, "save jpeg ask before save", 1},
        {12, "save copy original resource", 0},
        {12, "save eps preview id 256", 0},
        {12, "save gif store ring frame", 0},
        {12, "save jpeg force recompression", 0},
        {12, "save only full preview for epsf", 1},
        {12, "save pnot with creator", 1},
        {12, "save pnot with nil", 0},
        {12, "save preview compress", 0},
        {12, "save preview kind", 1},
        {12, "save preview quality", 50},
        {12, "save suggest last format", 0},  // the image's own format first
        {12, "save to last position", 1},
        {13, "save allow save of unchanged docs", 0},
        {13, "save creator kind", 0},
        {13, "save delete original", 0},
        {13, "save hide suffix", 0},
        {13, "save secure", 0},
        {13, "save use original date", 0},
        {14, "add margin after minimum", 0},
        {14, "display show grid", 0},
        {14, "drag translucent", 1},
        {14, "edit copy move up", 0},
        {14, "edit cursor move content of selection", 1},
        {14, "edit default tool", 1},
        {14, "edit disable double click for crop", 0},
        {14, "edit disable toolbox shortcuts", 0},
        {14, "edit drag into top left", 0},
        {14, "edit focus on mouse", 0},
        {14, "edit ignore alpha", 0},
        {14, "edit layer creation active", 1},
        {14, "edit remember last settings", 1},
        {14, "edit remove selection", 1},
        {14, "edit show anchor", 1},
        {14, "edit swap move frame selection", 0},
        {14, "edit swap rotate shortcuts", 0},
        {14, "edit use colors for all windows", 1},
        {17, "print show dialog for multiple", 0},
        {18, "undo disk full warning", 1},
        {18, "undo mode", 1},
        {19, "open ecw show dialog", 1},
        {20, "batch silent mode", 0},
        {20, "browser number sorting", 1},
        {20, "custom sound effects", 1},
        {20, "display show script menu", 1},
        {20, "display toggle preference shortcut", 0},
        {20, "display use zoom effect", 1},
        {20, "display wysiwyg font menu", 0},
        {20, "misc verbose console", 0},
        {20, "open allow display of invisible", 0},
        {20, "show all menu items", 1},
        {20, "show save command", 1},
        {20, "show splash screen", 1},
        {20, "update check weekly", 1},
        {21, "batch one file for each iptc export", 0},
        {21, "batch text conversion", 1},
        {21, "iptc separator", 59},
        {22, "open eps add showpage", 1},
        {22, "open eps add showpage if required", 1},
        {22, "open eps gs", 0},
        {22, "open eps interpreter", 0},
        {22, "open eps q command", 1},
        {22, "open eps without helper", 0},
        {23, "batch copy unknown files", 0},
        {23, "batch create complete log", 0},
        {23, "batch idle time", 30},
        {23, "batch show errors", 0},
        {24, "save add icon only", 0},
        {25, "batch allow conversion to source folder", 0},
        {25, "batch change extension", 1},
        {25, "batch change to dos names", 0},
        {25, "batch combine pdf delete original", 0},
        {25, "batch convert flat", 0},
        {25, "batch convert raw to tif with white correction", 0},
        {25, "batch delete files", 0},
        {25, "batch include subfolders", 1},
        {25, "batch keep old date", 0},
        {25, "batch name files with layer names", 0},
        {25, "batch overwrite", 0},
        {25, "batch remove action after end", 0},
        {25, "batch show warning before delete", 1},
        {25, "batch watch delete", 1},
        {25, "open psd layers with background", 0},
        {25, "open psd separate layers", 0},
        {25, "open show invisible", 0},
        {26, "batch auto rename", 0},
        {26, "batch change start index", 0},
        {26, "batch check index", 0},
        {26, "batch index digits", 5},
        {26, "batch index step", 1},
        {26, "batch sort by index", 0},
        {26, "batch start index", 1},
        {27, "browser auto refresh delay", 60},
        {27, "browser auto resort", 0},
        {27, "browser auto resort delay", 60},
        {27, "browser correct bad dates", 1},
        {27, "browser correct before year", 1981},
        {27, "browser do auto refresh", 0},
        {27, "browser ignore alias in folder list", 1},
        {27, "browser ignore packages", 1},
        {27, "browser keep filedate after metadata change", 1},
        {27, "browser logging", 0},
        {27, "browser sort folders separate", 0},
        {27, "browser sort position", 5},
        {27, "browser sort top down", 0},
        {27, "browser thumb font size", 9},
        {27, "browser thumb sort kind", 1},
        {27, "browser use extended log", 0},
        {28, "open gif check for gifisagif", 0},
        {28, "open gif enlarge frames", 1},
        {29, "browser copy  and move behaviour", 0},
        {29, "slideshow automatic rename", 0},
        {30, "open biorad method", 0},
        {30, "open flh encoding", 0},
        {31, "save add icns", 1},
        {31, "save create 256x256 icons", 1},
        {31, "save create 512x512 icons", 1},
        {31, "save create icns", 1},
        {31, "save create standard", 0},
        {31, "save icon with black border", 1},
        {31, "save ignore transpareny for icon", 0},
        {32, "open tiff autoscale", 1},
        {32, "open tiff check premultiplied", 1},
        {32, "open tiff ignore interpretation", 0},
        {32, "open tiff number format", 1},
        {32, "open tiff show unknown tags", 0},
        {33, "open psd import", 3},
        {34, "browser do drag and drop", 0},
        {34, "browser drag image content", 0},
        {34, "browser keep selection after drop", 0},
        {34, "browser open new in same browser", 0},
        {34, "browser path in window", 1},
        {34, "browser redirect double click", 0},
        {34, "browser use threads", 0},
        {34, "edit limit drag to finder", 0},
        {38, "open wmf ignore bw", 1},
        {38, "open wmf use window org", 0},
        {39, "browser display help tags for long names", 0},
        {39, "browser display rating", 1},
        {39, "browser exif 35mm", 0},
        {39, "browser exif details", 0},
        {39, "browser file with percent is invisible", 0},
        {39, "browser file with tilde is invisible", 1},
        {39, "browser frame preview", 1},
        {39, "browser quicktime multiframe preview", 0},
        {39, "browser show date", 1},
        {39, "browser show filenames", 1},
        {39, "browser show files in directory", 0},
        {39, "browser show filesize", 1},
        {39, "browser show filesize with forks", 0},
        {39, "browser show google earth", 1},
        {39, "browser show hidden files", 0},
        {39, "browser show label as little bar", 0},
        {39, "browser show mod date", 0},
        {39, "browser show tiff details", 0},
        {39, "browser use shadow", 1},
        {39, "browser with date time", 0},
        {40, "open limit quicktime width", 1},
        {40, "open quicktime import resolution", 300},
        {40, "open quicktime resolution kind", 0},
        {40, "open use quicktime importer", 1},
        {41, "rename reset counter", 0},
        {41, "twain ask for colortable", 1},
        {41, "twain ask for next page", 0},
        {41, "twain close", 1},
        {41, "twain disable shortcut", 0},
        {41, "twain do select before scan", 1},
        {41, "twain invert bw", 0},
        {41, "twain scan multipage in single", 1},
        {41, "twain support aquire again", 1},
        {42, "open copy exif", 0},
        {42, "open exif overwrite jpeg", 1},
        {42, "open exif scan colormode", 1},
        {42, "open exif scan thumbnail", 1},
        {42, "open exif use first orientation tag", 1},
        {42, "open rotate upon exif", 1},
        {43, "browser remember folder position", 1},
        {43, "browser reopen kind", 0},
        {43, "browser user alternative iphoto lib", 0},
        {44, "open dicom use minmax", 0},
        {45, "open pdf depth", 2},
        {45, "open pdf dither", 1},
        {45, "open pdf resolution", 72},
        {45, "open pdf show dialog", 1},
        {46, "open ico best by default", 1},
        {46, "open multipage page", 1},
        {46, "open tiff multipage kind", 0},
        {47, "digital camera check on launch", 1},
        {47, "digital camera download avi", 1},
        {47, "digital camera download jpg", 1},
        {47, "digital camera download others", 1},
        {47, "digital camera offset", 0},
        {47, "digital camera rotate after download", 1},
        {47, "digital camera rotate thumbnail", 1},
        {47, "digital camera toolbox download", 0},
        {47, "digital camera write log", 0},
        {49, "browser use dcraw", 0},
        {49, "open photoraw apply camera white", 0},
        {49, "open photoraw autowhite", 0},
        {49, "open photoraw blue scale", 1},
        {49, "open photoraw brightness", 1},
        {49, "open photoraw clip colors", 1},
        {49, "open photoraw dont show dialog", 0},
        {49, "open photoraw half resolution", 0},
        {49, "open photoraw raw as four colors", 0},
        {49, "open photoraw red scale", 1},
        {49, "open photoraw rescale to exif", 0},
        {49, "open photoraw use camera rgb", 0},
        {49, "open photoraw use fast interpolation", 0},
        {49, "open photoraw use toolbox", 1},
        {50, "open bmp 1516 bit", 0},
        {51, "iptc ignore length standard", 1},
        {51, "iptc import conversion", 0},
        {51, "iptc resource overwrite", 0},
        {52, "iptc export conversion", 0},
        {52, "save add iptc", 1},
        {52, "save exif keep maker", 0},
        {54, "open imagemagick density", 72},
        {55, "browser cursor does loop", 1},
        {55, "browser digits sortfolder", 4},
        {55, "browser keep filedate", 1},
        {55, "browser lossless rotation", 1},
        {55, "browser return enter", 1},
        {55, "browser rotate keep exif", 0},
        {55, "browser shortcut mode", 1},
        {55, "browser sort compare length", 20},
        {55, "browser sort folder offset", 0},
        {55, "browser sort folder step", 1},
        {55, "browser sort min count", 2},
        {55, "browser store label in xmp", 1},
        {55, "browser tab toggles lists", 1},
        {55, "browser tag support", 1},
        {55, "iptc add to nef", 0},
        {55, "save no lossless warning", 0},
        {56, "open xmp", 1},
        {57, "browser show conversion", 1},
        {57, "browser toolicon display kind", 0},
        {58, "open always 72 ppi", 0},
        {58, "open change file type", 0},
        {58, "open movie correct type", 0},
        {58, "open profile merge", 0},
        {58, "open remove transparency", 0},
        {58, "open scale non-squeare pixels", 0},
        {59, "browser add exif preview for jpeg", 0},
        {59, "browser add preview kind", 2},
        {59, "browser cache", 1},
        {59, "browser create on memory card", 1},
        {59, "browser create preview for alias", 0},
        {59, "browser create thm for raw", 0},
        {59, "browser no size limit for movie preview", 1},
        {59, "browser preview limit", 30},
        {59, "browser preview not for exif", 0},
        {59, "browser quick preview check", 1},
        {59, "browser temp preview for ppi", 0},
        {59, "browser temp preview ppi val", 72},
        {59, "browser thumb auto preview", 1},
        {59, "browser thumb enlarge", 0},
        {60, "open mrsid reduce", 0},
        {60, "open mrsid show dialog", 1},
        {62, "browser keyword change label", 0},
        {62, "browser keyword double click", 0},
        {62, "browser keyword drag set group", 1},
        {62, "browser keyword label", 1},
        {62, "browser keyword set group", 0},
        {63, "open deltavision minmax", 1},
        {64, "clipboard dither", 1},
        {64, "clipboard use default", 0},
        {64, "edit add mask region", 0},
        {64, "edit copy icc", 0},
        {64, "edit copy image as pict and tiff to clipboard", 0},
        {64, "edit store rects", 1},
        {65, "browser background color", 0x0F0F0F},
        {65, "browser display label in preview", 1},
        {65, "browser maximum previews", 2},
        {65, "browser overlap", 1},
        {65, "browser preview info data kind", 0},
        {65, "browser preview with alpha", 1},
        {65, "browser redirect open button", 0},
        {65, "browser show folders on desktop", 0},
        {65, "browser show footer", 1},
        {65, "browser show iphoto", 1},
        {65, "browser show preview text", 1},
        {65, "browser show tools", 1},
        {65, "browser text color", 0xF0F0F0},
        {65, "browser use custom color", 0},
        {65, "browser use other background", 0x505050},
        {65, "browser visible dividers", 1},
        {68, "open yuv ask", 1},
        {68, "open yuv conversion", 0},
};

// Standardsetzen's defaults outside the record.
// What a first start stores, as another reader of property lists (Python's
// plistlib) sees the file: every numeric setting of the table in
// tests/fixtures/prefs/first-start-defaults.tsv under its own key, with its
// value before anything changed it.
TEST_F(PrefsRoundTrip, AFirstStartStoresTheDefaultsUnderTheirKeysAsPlistlibReadsThem) {
    if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no Python";
    Start();
    ASSERT_TRUE(Prefssichern());
    const std::string listing = root_ + "/stored.tsv";
    const std::string script =
        "import plistlib, sys\n"
        "with open(sys.argv[1], 'rb') as f: d = plistlib.load(f)\n"
        "with open(sys.argv[2], 'w') as out:\n"
        "    for k, v in d.items():\n"
        "        if isinstance(v, int) and not isinstance(v, bool): out.write(k + '\\t' + str(v) + '\\n')\n";
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/python3", "-c", script, PlistPath("first"), listing}));
    std::map<std::string, std::string> stored;
    {
        std::ifstream in(listing);
        for (std::string line; std::getline(in, line);)
            if (const auto tab = line.find('\t'); tab != std::string::npos)
                stored[line.substr(0, tab)] = line.substr(tab + 1);
    }
    std::ifstream table(std::string(PV_FIXTURES_DIR) + "/prefs/first-start-defaults.tsv");
    ASSERT_TRUE(table.good());
    int rows = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string key = line.substr(0, tab), value = line.substr(tab + 1);
        ++rows;
        const auto it = stored.find(key);
        if (it == stored.end()) {
            ADD_FAILURE() << "no key \"" << key << "\" in the stored settings";
            continue;
        }
        EXPECT_EQ(it->second, value) << key;
    }
    EXPECT_GT(rows, 700);
}

// A stored page range that does not fit (the last page before the first,
// the first outside the allowed pages, the allowed range upside down) comes
// back as the nearest range that does: never a print of no pages.
TEST_F(PrefsRoundTrip, StoredPageRangesComeBackInOrder) {
    struct Case {
        UInt32 min, max, first, last;
        UInt32 wantMin, wantMax, wantFirst, wantLast;
    } cases[] = {
        {1, 9999, 2, 3, 1, 9999, 2, 3},    // as stored
        {1, 9999, 5, 2, 1, 9999, 5, 5},    // last before first
        {3, 8, 1, 6, 3, 8, 3, 6},          // first below the allowed pages
        {3, 8, 4, 12, 3, 8, 4, 8},         // last above them
        {7, 4, 5, 6, 7, 7, 7, 7},          // the allowed range upside down
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string saved = "saved" + std::to_string(n), read = "read" + std::to_string(n);
        ++n;
        UseConfig(saved);
        Start();
        delete G_printsettings;
        G_printsettings = new pv::print::PrintSettings;
        G_printsettings->minPage = c.min;
        G_printsettings->maxPage = c.max;
        G_printsettings->firstPage = c.first;
        G_printsettings->lastPage = c.last;
        ASSERT_TRUE(Prefssichern());
        RestartFrom(saved, read);
        Start();
        ASSERT_NE(G_printsettings, nullptr);
        EXPECT_EQ(G_printsettings->minPage, c.wantMin);
        EXPECT_EQ(G_printsettings->maxPage, c.wantMax);
        EXPECT_EQ(G_printsettings->firstPage, c.wantFirst);
        EXPECT_EQ(G_printsettings->lastPage, c.wantLast);
    }
}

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

    // Every plain default of the preferences pages.
    for (const PageDefaultCase& c : kPageDefaultCases) {
        const KeyRow* row = FindKeyRow(c.key);
        ASSERT_NE(row, nullptr) << c.key;
        const double tolerance = row->kind == Fieldkind::Fixed ? 1.0 / 65536 : 1e-9;
        EXPECT_NEAR(FieldNumber(rec, *row), c.value, tolerance) << "page " << c.page << ": " << c.key;
    }
    EXPECT_EQ(rec.Savealwaysconfirmoverwrite, 2);
    // The defaults the pages work out.
    EXPECT_EQ(rec.Savecreator, FourCC("PXVN"));
    EXPECT_EQ(rec.Markierungsrahmen, 1) << "the marquee frames the selection outline";
    const bool metric = rec.Metricnumbers != 0;
    EXPECT_EQ(rec.Catalogmarginleft, metric ? 2.5 : 0.9);
    EXPECT_EQ(rec.Catalogmarginbottom, metric ? 2.0 : 0.8);
    // The internal font list's fonts: before the list is read, the
    // application font for each; once read, the list's (the second may be
    // the system font, number 0).
    EXPECT_EQ(rec.Defaultlistfontstandard, InternalFontNumber(1));
    EXPECT_EQ(rec.Defaultlistfontsmall, InternalFontNumber(0));
    EXPECT_NE(rec.Browserthumbfont, 0);
    EXPECT_EQ(rec.Openlotuscolorarray[6].red, 68 * 257);
    EXPECT_EQ(rec.Openlotuscolorarray[9].blue, 0xFFFF);
    EXPECT_EQ(rec.Openhpglrec.pens[3].width, 0.7);
    EXPECT_EQ(rec.Openhpglrec.resolution, 102);
    EXPECT_EQ(rec.Openhpglrec.defaultParameters[3], 7120);
    for (SInt32 code = 0; code < 8; ++code) EXPECT_EQ(rec.Browsericonlist[code], code);
    EXPECT_EQ(G_prefstrptr->str[47], "PDF PSD");
    EXPECT_EQ(G_prefstrptr->str[27].length(), 136);
    // The converters' folders: where the system installs fig2dev and
    // ImageMagick.
    EXPECT_EQ(G_prefstrptr->str[61], "/usr/bin/");
    EXPECT_EQ(G_prefstrptr->str[55], "/usr/bin/");
    EXPECT_EQ(G_prefstrptr->str[72], "0.1 0.5 1.0 2.0 3.0 4.0 5.0 6.0");
}

}  // namespace
