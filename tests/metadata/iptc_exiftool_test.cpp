// IPTC in JPEG and TIFF files against exiftool: fields set by exiftool are
// read as exiftool reports them (a keyword with a comma, UTF-8 texts, lists,
// the date), and a record edited here and written back is read by exiftool
// with the new values and passes its validation without a warning.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/tiffjpeg/JpegWriting.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "formats/tiffjpeg/TiffWriting.h"
#include "foundation/NewImage.h"
#include "codecs/Iptc.h"
#include "metadata/IptcFields.h"
#include "support/image_records.h"
#include "support/writer_fixture.h"
#include "windows/CloseImage.h"

namespace {

using pv::iptc::Text;
using pvtest::FileSandbox;
constexpr const char* kExiftool = "/usr/bin/exiftool";

// exiftool's IPTC tags and the field numbers they belong to.
const std::vector<std::pair<std::string, SInt32>> kTags = {
    {"Caption-Abstract", 0}, {"Writer-Editor", 1}, {"Headline", 2}, {"SpecialInstructions", 3},
    {"By-line", 4}, {"By-lineTitle", 5}, {"Credit", 6}, {"Source", 7}, {"ObjectName", 8},
    {"DateCreated", 9}, {"City", 10}, {"Province-State", 11}, {"Country-PrimaryLocationName", 12},
    {"OriginalTransmissionReference", 13}, {"Category", 14}, {"SupplementalCategories", 15},
    {"Urgency", 16}, {"Keywords", 17}, {"CopyrightNotice", 18}, {"FixtureIdentifier", 22},
    {"Contact", 23}, {"EditStatus", 24}, {"Sub-location", 25},
};

// Both tests run the same path: Setzen has exiftool fill a fresh image, Lesen decodes it with the
// program's own reader, and Exiftool and Unsere turn the two views into maps keyed by exiftool's
// tag names, so plain map equality compares them. kTags ties the two sides together: a field
// missing there is not compared at all.
class IptcExiftool : public pvtest::WriterTest {
protected:
    // A skip here also keeps the test body from running. The two conversion settings are fixed at
    // 0 so that the compared texts do not depend on what the settings held before.
    void SetUp() override {
        WriterTest::SetUp();
        if (!pvtool::Vorhanden(kExiftool) || !pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "tools missing";
        G_origingParameterPtr->Iptcimportconversion = 0;
        G_origingParameterPtr->Iptcexportconversion = 0;
    }
    // exiftool's IPTC values, lists joined with ";".
    std::map<std::string, std::string> Exiftool(const std::string& datei) {
        std::string aus;
        // With -args exiftool prints one "-Tag=value" line per tag, which the loop below takes
        // apart. The separator ";" matches the one PasGetIPTCVal puts between list items.
        EXPECT_TRUE(pvtool::Ausfuehren({kExiftool, "-args", "-charset", "iptc=UTF8", "-sep", ";", "-IPTC:all", datei},
                                       &aus));
        std::map<std::string, std::string> werte;
        std::istringstream zeilen(aus);
        for (std::string z; std::getline(zeilen, z);) {
            // The first '=' ends the tag name, so a value may contain more of them. For
            // "-City=Bern" gleich is 5, which gives the key "City" and the value "Bern".
            const std::size_t gleich = z.find('=');
            if (z.size() > 1 && z[0] == '-' && gleich != std::string::npos)
                werte[z.substr(1, gleich - 1)] = z.substr(gleich + 1);
        }
        return werte;
    }
    // Our record's values in exiftool's form (the date CCYY:MM:DD).
    std::map<std::string, std::string> Unsere(Handle iptc) {
        std::map<std::string, std::string> werte;
        std::vector<char> puffer(40000);
        for (const auto& [tag, feld] : kTags) {
            if (!PasGetIPTCVal(iptc, feld, puffer.data(), puffer.size())) continue;
            std::string w = puffer.data();
            // The record gives the date as 2026-03-01 where exiftool prints 2026:03:01. Other
            // fields must keep their dashes, as in the reference "T-1".
            if (feld == 9)
                for (char& c : w)
                    if (c == '-') c = ':';
            werte[tag] = w;
        }
        return werte;
    }
    // Drops tags that have no field number, such as the CodedCharacterSet that Setzen writes. The
    // count test matters because m[tag] on a missing tag would add an empty entry and so make an
    // absent field look present.
    std::map<std::string, std::string> NurFelder(std::map<std::string, std::string> m) {
        std::map<std::string, std::string> aus;
        for (const auto& [tag, feld] : kTags)
            if (m.count(tag)) aus[tag] = m[tag];
        return aus;
    }
    // Reads the file with our JPEG or TIFF reader; the image record.
    Bildrec* Lesen(const std::string& name) {
        const std::vector<UInt8> bytes = pvtool::Lesen(Pfad(name));
        pvtest::Dateiblock block(bytes);
        Bildrec* bild = nullptr;
        Initbildptr(bild);
        Initfuerneuesbild(bild);
        FSSpec spec = Spec(name);
        bool ok = false;
        if (name.ends_with(".jpg")) {
            ok = Jfifauspacken(bild, block.block, block.laenge, spec, FourCC("JPEG"), false, true, 0, 1, nullptr, false,
                               0, 0);
        } else {
            bool abgebrochen = false;
            ok = Tiff_auspacken(bild, block.block, block.laenge, spec, 1, nullptr, false, 0, 0, nullptr, abgebrochen,
                                nullptr);
        }
        // ASSERT cannot be used in a function that returns a value, so a failed read is reported
        // here and the record is still returned; the tests then stop at their check of Iptcdaten.
        EXPECT_TRUE(ok) << name;
        return Behalten(bild);
    }
    // Fills all 23 tags of kTags with 26 assignments: a repeated tag adds a further list item, as
    // for Keywords, SupplementalCategories and Contact. A tag added to kTags needs a value here
    // too, or the size check in ReadingEqualsExiftool fails.
    void Setzen(const std::string& name) {
        std::vector<std::string> a = {kExiftool, "-q", "-overwrite_original", "-charset", "iptc=UTF8",
                                      "-IPTC:CodedCharacterSet=UTF8"};
        const std::vector<std::pair<std::string, std::string>> werte = {
            {"Caption-Abstract", "Harbour at dawn, \xC3\xA9t\xC3\xA9"},
            {"Writer-Editor", "Wes"}, {"Headline", "Boats"}, {"SpecialInstructions", "none"},
            {"By-line", "Ann Author"}, {"By-lineTitle", "Photographer"}, {"Credit", "Agency"},
            {"Source", "Own"}, {"ObjectName", "Harbour 1"}, {"DateCreated", "2026:03:01"}, {"City", "Bern"},
            {"Province-State", "BE"}, {"Country-PrimaryLocationName", "Switzerland"},
            {"OriginalTransmissionReference", "T-1"}, {"Category", "NEW"}, {"SupplementalCategories", "sup1"},
            {"SupplementalCategories", "sup2"}, {"Urgency", "3"}, {"Keywords", "sea, salt"}, {"Keywords", "boat"},
            {"CopyrightNotice", "\xC2\xA9 2026 Ann"}, {"FixtureIdentifier", "fix"}, {"Contact", "Bob"},
            {"Contact", "Eve"}, {"EditStatus", "final"}, {"Sub-location", "Pier"},
        };
        for (const auto& [tag, wert] : werte) a.push_back("-IPTC:" + tag + "=" + wert);
        a.push_back(Pfad(name));
        ASSERT_TRUE(pvtool::Ausfuehren(a));
    }
    // The exit status is ignored because the printed text is what counts; -a keeps repeated
    // warnings from being reduced to one.
    std::string Warnungen(const std::string& datei) {
        std::string aus;
        pvtool::Ausfuehren({kExiftool, "-validate", "-warning", "-a", datei}, &aus);
        return aus;
    }
};

TEST_F(IptcExiftool, ReadingEqualsExiftool) {
    for (const std::string name : {"r.jpg", "r.tif"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "32x24", "gradient:red-blue", Pfad(name)}));
        Setzen(name);
        const auto erwartet = NurFelder(Exiftool(Pfad(name)));
        // Without this check, a tag that exiftool failed to set would be absent from both maps and
        // the comparison would still pass.
        ASSERT_EQ(erwartet.size(), kTags.size()) << "exiftool set every field";
        Bildrec* bild = Lesen(name);
        ASSERT_NE(bild->Iptcdaten, nullptr);
        EXPECT_EQ(Unsere(bild->Iptcdaten), erwartet);
        const Iptcrec& r = *Iptcrecholen(bild->Iptcdaten);
        // Split at its comma, "sea, salt" would make the count 3 instead of 2.
        EXPECT_EQ(r.Keywordanzahl, 2) << "a keyword with a comma stays one keyword";
        EXPECT_EQ(pv::iptc::Listitem(r.Keywords, r.Keywordanzahl, 0), "sea, salt");
    }
}

TEST_F(IptcExiftool, WrittenBackAndValidated) {
    for (const std::string name : {"w.jpg", "w.tif"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "32x24", "-density", "72", "-units",
                                        "PixelsPerInch", "gradient:red-blue", Pfad(name)}));
        Setzen(name);
        Bildrec* bild = Lesen(name);
        ASSERT_NE(bild->Iptcdaten, nullptr);
        // Edited: a new caption, one keyword more, another by-line.
        PasSetIPTCVal(bild->Iptcdaten, 0, "Edited \xC3\xA9", 8, true, 1);
        Iptcrec& r = *Iptcrecholen(bild->Iptcdaten);
        // Appended directly, because setting field 17 by number would replace the list and split
        // the text at its comma. The list then reads "sea, salt", "boat", "new, one".
        pv::iptc::Listeanhaengen(r.Keywords, r.Keywordanzahl, "new, one");
        // 32 bytes is the longest by-line the IPTC standard allows, so the validation below meets
        // the limit exactly.
        pv::iptc::Textsetzen(r.Byline, std::string(32, 'b'));
        // Taken after the edits and before writing, so the file is measured against the record as
        // it was handed to the writer.
        const auto erwartet = Unsere(bild->Iptcdaten);

        const std::string ziel = "out_" + name;
        if (name.ends_with(".jpg")) {
            // The JPEG path puts metadata into an existing file, so the target starts as a copy.
            // That copy still carries the old IPTC block, hence iptcersetzen.
            FileSandbox::Write(Pfad(ziel), FileSandbox::Read(Pfad(name)));
            Jpegmetadatenargumente a;
            a.datei = Spec(ziel);
            a.dateityp = FourCC("JPEG");
            a.iptc = bild->Iptcdaten;
            a.iptcersetzen = true;
            ASSERT_EQ(Metadateninjpegdateieinfuegen(a), noErr);
        } else {
            // The TIFF path writes a whole new file from the decoded image and needs no copy; the
            // IPTC data comes from the image record, with its saving switched on here.
            G_origingParameterPtr->Savetiffiptc = 1;
            ASSERT_TRUE(Tiffschreiben(bild, bild->Bildgworld, bild->Bildbreite, bild->Bildhoehe, Spec(ziel), 72, 72, 1,
                                      nullptr, Str255()));
        }
        EXPECT_EQ(NurFelder(Exiftool(Pfad(ziel))), erwartet);
        const std::string warnungen = Warnungen(Pfad(ziel));
        EXPECT_EQ(warnungen.find("Warning"), std::string::npos) << warnungen;
    }
}

}  // namespace
