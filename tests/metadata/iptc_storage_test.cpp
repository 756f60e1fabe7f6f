// The storage places of IPTC and XMP data outside a file's contents: the
// resource fork ('ANPA' 10000, 'TEXT' 128, 'STR#' 128, '8BIM' 1060) kept in
// an AppleDouble sidecar, written and read back, the files and settings that
// write nothing, kept dates; XMP sidecars of camera raw files (their names,
// reading them, writing them safely); the colour labels.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fcntl.h>

#include <map>
#include <string>
#include <vector>

#include "browser/NoteAlertsSeam.h"
#include "../platform/resfork_builder.h"
#include "codecs/Iptc.h"
#include "metadata/IptcFields.h"
#include "metadata/IptcStorage.h"
#include "platform/files/AppleDouble.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "prefs/SettingsRecords.h"
#include "support/external_tools.h"
#include "support/writer_fixture.h"
#include "records/Bildrec.h"

namespace {

using pv::iptc::Text;
using pvtest::FileSandbox;

constexpr SInt32 kResourceflag = 176;

struct Rec {
    Handle h = nullptr;
    Rec() { Initiptchdl(h); }
    ~Rec() { Exitiptchdl(h); }
    Iptcrec& r() { return *Iptcrecholen(h); }
};

std::string Bytes(Handle h) { return h ? std::string(*h, std::size_t(GetHandleSize(h))) : std::string(); }

// The resources of the file's fork as "TYPE id" -> data.
std::map<std::string, std::string> Ressourcen(const FSSpec& datei) {
    std::map<std::string, std::string> alle;
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum ref = FSpOpenResFile(&datei, fsRdPerm);
    if (ref == kResFileNotOpened) return alle;
    for (ResourceIndex t = 1; t <= Count1Types(); ++t) {
        ResType typ = 0;
        Get1IndType(&typ, t);
        for (ResourceIndex i = 1; i <= Count1Resources(typ); ++i) {
            Handle h = Get1IndResource(typ, i);
            ResID id = 0;
            ResType gelesen = 0;
            Str255 name;
            GetResInfo(h, &id, &gelesen, name);
            const std::string typtext{char(typ >> 24), char(typ >> 16), char(typ >> 8), char(typ)};
            alle[typtext + " " + std::to_string(id)] = Bytes(h);
        }
    }
    CloseResFile(ref);
    UseResFile(vorher);
    return alle;
}

class IptcStorage : public pvtest::WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        gespeichert_ = *G_saveprefsptr;
        Speicherwortsetzen(*G_saveprefsptr, kResourceflag, 1);
        G_origingParameterPtr->Browserkeepfiledateaftermetadatachange = 0;
        G_origingParameterPtr->Savealwaysconfirmoverwrite = 2;
        G_origingParameterPtr->Iptcresourceoverwrite = 0;
    }
    void TearDown() override {
        *G_saveprefsptr = gespeichert_;
        WriterTest::TearDown();
    }
    FSSpec Datei(const std::string& name, const std::string& daten = "data") {
        FileSandbox::Write(Pfad(name), daten);
        return Spec(name);
    }
    Speichereinstellungen gespeichert_;
};

TEST_F(IptcStorage, TheRecordGoesIntoTheForkAndComesBack) {
    Rec a;
    pv::iptc::Textsetzen(a.r().Caption, "Harbour at dawn");
    pv::iptc::Textsetzen(a.r().Byline, "Ann");
    for (const std::string& k : {std::string("sea"), std::string("boat"), std::string(300, 'w')})
        pv::iptc::Listeanhaengen(a.r().Keywords, a.r().Keywordanzahl, k);
    const FSSpec datei = Datei("harbour.pict");
    ASSERT_EQ(Iptcaddanparesource(datei, a.h, true, false, 1), noErr);

    Handle block = Iptcrecorderzeugen(a.h);
    const auto res = Ressourcen(datei);
    EXPECT_EQ(res.at("ANPA 10000"), Bytes(block));
    DisposeHandle(block);
    EXPECT_EQ(res.at("TEXT 128"), "Harbour at dawn");
    EXPECT_EQ(res.at("STR# 128"), std::string("\0\3\3sea\4boat\xFF", 12) + std::string(255, 'w'));
    EXPECT_EQ(FileSandbox::Read(Pfad("harbour.pict")), "data") << "the data fork is untouched";
    EXPECT_TRUE(FileSandbox::Exists(Pfad("._harbour.pict")));

    Handle gelesen = nullptr;
    EXPECT_EQ(Anparesourceauswerten(datei, gelesen, 1, Str255("harbour.pict")), noErr);
    ASSERT_NE(gelesen, nullptr);
    EXPECT_EQ(Text(Iptcrecholen(gelesen)->Caption), "Harbour at dawn");
    EXPECT_EQ(Text(Iptcrecholen(gelesen)->Byline), "Ann");
    EXPECT_EQ(Iptcrecholen(gelesen)->Keywordanzahl, 3);
    Exitiptchdl(gelesen);

    // Written again, the new record replaces the old one and is read back.
    pv::iptc::Textsetzen(a.r().Caption, "Harbour at dusk");
    ASSERT_EQ(Iptcaddanparesource(datei, a.h, true, false, 1), noErr);
    EXPECT_EQ(Ressourcen(datei).size(), 3u);
    Handle wieder = nullptr;
    EXPECT_EQ(Anparesourceauswerten(datei, wieder, 1, Str255("harbour.pict")), noErr);
    ASSERT_NE(wieder, nullptr);
    EXPECT_EQ(Text(Iptcrecholen(wieder)->Caption), "Harbour at dusk");
    Exitiptchdl(wieder);

    // Rewriting only where a block exists: a changed caption replaces it.
    pv::iptc::Textsetzen(a.r().Caption, "Harbour at noon");
    ASSERT_EQ(Iptcaddanpaifeixisting(datei, a.h), noErr);
    EXPECT_EQ(Ressourcen(datei).at("TEXT 128"), "Harbour at noon");
    EXPECT_EQ(Ressourcen(datei).size(), 3u);
    const FSSpec ohne = Datei("plain.pict");
    ASSERT_EQ(Iptcaddanpaifeixisting(ohne, a.h), noErr);
    EXPECT_FALSE(FileSandbox::Exists(Pfad("._plain.pict")));
}

TEST_F(IptcStorage, FilesAndSettingsThatWriteNothing) {
    Rec a;
    pv::iptc::Textsetzen(a.r().Caption, "c");
    for (const char* name : {"a.jpg", "b.JPG", "c.tif", "d.png"}) {
        const FSSpec datei = Datei(name);
        EXPECT_EQ(Iptcaddanparesource(datei, a.h, true, false, 1), noErr);
        EXPECT_FALSE(FileSandbox::Exists(Pfad(std::string("._") + name))) << name;
    }
    // An empty record writes nothing.
    Rec leer;
    const FSSpec datei = Datei("e.gif");
    EXPECT_EQ(Iptcaddanparesource(datei, leer.h, true, false, 1), noErr);
    EXPECT_FALSE(FileSandbox::Exists(Pfad("._e.gif")));
    // Resource data switched off in the save settings: noted, not written.
    Speicherwortsetzen(*G_saveprefsptr, kResourceflag, 0);
    pv::browser::detail::ScopedNoteLog notes;
    EXPECT_EQ(Iptcaddanparesource(datei, a.h, true, false, 4), noErr);
    EXPECT_FALSE(FileSandbox::Exists(Pfad("._e.gif")));
    ASSERT_EQ(notes.Notes().size(), 1u);
    EXPECT_EQ(notes.Notes()[0].nr, 50);
}

TEST_F(IptcStorage, DatesAreKept) {
    Rec a;
    pv::iptc::Textsetzen(a.r().Caption, "c");
    for (const bool behalten : {false, true}) {
        G_origingParameterPtr->Browserkeepfiledateaftermetadatachange = behalten ? 1 : 0;
        const std::string name = behalten ? "keep.gif" : "touch.gif";
        const FSSpec datei = Datei(name);
        struct timespec zeiten[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, Pfad(name).c_str(), zeiten, 0), 0);
        ASSERT_EQ(Iptcaddanparesource(datei, a.h, false, false, 1), noErr);
        ASSERT_TRUE(FileSandbox::Exists(Pfad("._" + name)));
        struct stat st {};
        ASSERT_EQ(stat(Pfad(name).c_str(), &st), 0);
        if (behalten)
            EXPECT_EQ(st.st_mtim.tv_sec, 1000000000) << name;
        else
            EXPECT_NE(st.st_mtim.tv_sec, 1000000000) << name;
    }
}

TEST_F(IptcStorage, ForksMadeElsewhereAreRead) {
    // A fork written byte for byte, as another program leaves it: the first
    // 'ANPA' resource whatever its id, and the XMP packet of '8BIM' 1060.
    const std::string iim = std::string("\x1C\x02\x78\x00\x05", 5) + "Alpen" + std::string("\x1C\x02\x19\x00\x03", 5) +
                            "ski";
    const std::string xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    const FSSpec datei = Datei("mountains.psd");
    ASSERT_EQ(pv::files::WriteResourceFork(
                  Pfad("mountains.psd"),
                  pvtest::BuildFork({{FourCC("ANPA"), {{4711, "", 0, pvtest::Bytes(iim)}}},
                                     {FourCC("8BIM"), {{1060, "", 0, pvtest::Bytes(xmp)}}}})),
              noErr);
    Rec a;
    pv::iptc::Textsetzen(a.r().Caption, "mine");
    EXPECT_EQ(Anparesourceauswerten(datei, a.h, 1, Str255("mountains.psd")), noErr);
    EXPECT_EQ(Text(a.r().Caption), "mine") << "filled fields stay without the overwrite setting";
    EXPECT_EQ(pv::iptc::Listitem(a.r().Keywords, a.r().Keywordanzahl, 0), "ski");
    G_origingParameterPtr->Iptcresourceoverwrite = 1;
    EXPECT_EQ(Anparesourceauswerten(datei, a.h, 1, Str255("mountains.psd")), noErr);
    EXPECT_EQ(Text(a.r().Caption), "Alpen");

    Bildrec* bild = nullptr;
    Initbildptr(bild);
    Xmpresourceauswerten(datei, bild, 0);
    EXPECT_EQ(Bytes(bild->Xmphdl), xmp);
    DisposeHandle(bild->Xmphdl);
    Disposebildptr(bild);

    // A file without a fork: its status, the record unchanged.
    Handle nichts = nullptr;
    EXPECT_NE(Anparesourceauswerten(Datei("none.psd"), nichts, 1, Str255()), noErr);
    EXPECT_EQ(nichts, nullptr);
}

TEST_F(IptcStorage, SidecarNames) {
    using pv::metadata::detail::Sidecarpfad;
    EXPECT_EQ(Sidecarpfad("/p/IMG_1.CR2"), "/p/IMG_1.xmp");
    EXPECT_EQ(Sidecarpfad("/p/a.b.nef"), "/p/a.b.xmp");
    EXPECT_EQ(Sidecarpfad("/p/noext"), "/p/noext.xmp");
    EXPECT_EQ(Sidecarpfad("/p/\xC3\xA9t\xC3\xA9.dng"), "/p/\xC3\xA9t\xC3\xA9.xmp");
    EXPECT_EQ(Sidecarpfad("/p/" + std::string(252, 'n') + ".ab"), "") << "256 bytes: no such name";
    EXPECT_EQ(Sidecarpfad("/p/" + std::string(251, 'n') + ".ab"), "/p/" + std::string(251, 'n') + ".xmp");
    EXPECT_TRUE(Extensionindicatesseparatexmpfile(Str255("NEF")));
    EXPECT_FALSE(Extensionindicatesseparatexmpfile(Str255("nef")));
    EXPECT_FALSE(Extensionindicatesseparatexmpfile(Str255("JPG")));
}

TEST_F(IptcStorage, SidecarsOfRawFilesAreRead) {
    const std::string paket = "<x:xmpmeta>long name</x:xmpmeta>";
    const std::string lang = std::string(200, 'r') + " \xC3\xA9";
    const FSSpec raw = Datei(lang + ".CR2");
    FileSandbox::Write(Pfad(lang + ".xmp"), paket);
    Handle h = nullptr;
    ASSERT_EQ(XMPFileOeffnen(raw, h, 0), noErr);
    EXPECT_EQ(Bytes(h), paket);
    EXPECT_EQ(XMPFileOeffnen(raw, h, 0), fnfErr) << "the handle is already set";
    DisposeHandle(h);
    h = nullptr;
    const FSSpec jpg = Datei("photo.JPG");
    FileSandbox::Write(Pfad("photo.xmp"), paket);
    EXPECT_EQ(XMPFileOeffnen(jpg, h, 0), fnfErr);
    EXPECT_EQ(XMPFileOeffnen(Datei("alone.nef"), h, 0), fnfErr);
    FileSandbox::Mkdir(Pfad("folder.xmp"));
    EXPECT_EQ(XMPFileOeffnen(Datei("folder.orf"), h, 0), fnfErr);
    EXPECT_EQ(h, nullptr);

    // The batch's reading: no sidecar, or a JPEG, is nothing to do.
    Handle iptc = nullptr;
    EXPECT_TRUE(Xmpfileauswerten(Datei("none.nef"), iptc));
    EXPECT_TRUE(Xmpfileauswerten(jpg, iptc));
    EXPECT_EQ(iptc, nullptr);

    // The batch reads the sidecar of a raw file by the file's whole name: a
    // name too long for an FSSpec name (which then holds a stand-in with a
    // '#') or a name with a '#' of its own.
    const std::string xmp =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" "
        "photoshop:City=\"K\xC3\xB6ln\"/></rdf:RDF></x:xmpmeta>";
    for (const std::string& stamm : {lang, std::string("shot #7")}) {
        SCOPED_TRACE(stamm);
        const FSSpec datei = Datei(stamm + ".NEF");
        FileSandbox::Write(Pfad(stamm + ".xmp"), xmp);
        Handle record = nullptr;
        ASSERT_TRUE(Xmpfileauswerten(datei, record));
        char stadt[256] = {};
        EXPECT_TRUE(record && PasGetIPTCVal(record, 10, stadt, sizeof stadt));
        EXPECT_STREQ(stadt, "K\xC3\xB6ln");
        Exitiptchdl(record);
    }
}

// A sidecar named in other case than the file's own name with "xmp" (a
// camera's IMG_1.XMP beside img_1.cr2) is the file's sidecar: read, and
// written in place, never a second one beside it.
TEST_F(IptcStorage, ASidecarInOtherCaseIsTheSidecar) {
    using pv::metadata::detail::Sidecarpfad;
    const std::string xmp =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" "
        "photoshop:City=\"Bern\"/></rdf:RDF></x:xmpmeta>";
    FileSandbox::Write(Pfad("IMG_1.XMP"), xmp);
    const FSSpec raw = Datei("img_1.cr2");
    EXPECT_EQ(Sidecarpfad(Pfad("img_1.cr2")), Pfad("IMG_1.XMP"));
    Handle record = nullptr;
    ASSERT_TRUE(Xmpfileauswerten(raw, record));
    char stadt[256] = {};
    EXPECT_TRUE(record && PasGetIPTCVal(record, 10, stadt, sizeof stadt));
    EXPECT_STREQ(stadt, "Bern");
    Exitiptchdl(record);
    Handle h = nullptr;
    ASSERT_EQ(XMPFileOeffnen(raw, h, 0), noErr);
    EXPECT_EQ(Bytes(h), xmp);
    DisposeHandle(h);
    // The writers write where the path leads: into IMG_1.XMP.
    ASSERT_EQ(pv::metadata::detail::Seitenwagenschreiben(Sidecarpfad(Pfad("img_1.cr2")), "new", 3), noErr);
    EXPECT_EQ(FileSandbox::Read(Pfad("IMG_1.XMP")), "new");
    EXPECT_FALSE(FileSandbox::Exists(Pfad("img_1.xmp")));
    // The name in the file's own case wins when both are there.
    FileSandbox::Write(Pfad("img_1.xmp"), "own");
    EXPECT_EQ(Sidecarpfad(Pfad("img_1.cr2")), Pfad("img_1.xmp"));
}

TEST_F(IptcStorage, SidecarsAreWrittenWhole) {
    using pv::metadata::detail::Seitenwagenschreiben;
    const std::string ziel = Pfad("shot.xmp");
    ASSERT_EQ(Seitenwagenschreiben(ziel, "first", 5), noErr);
    EXPECT_EQ(FileSandbox::Read(ziel), "first");
    chmod(ziel.c_str(), 0640);
    ASSERT_EQ(Seitenwagenschreiben(ziel, "second", 6), noErr);
    EXPECT_EQ(FileSandbox::Read(ziel), "second");
    struct stat st {};
    ASSERT_EQ(stat(ziel.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced sidecar's mode";
    // A folder named like the sidecar is left alone, and nothing is left
    // behind in the folder.
    FileSandbox::Mkdir(Pfad("dir.xmp"));
    FileSandbox::Write(Pfad("dir.xmp/inside"), "keep");
    EXPECT_EQ(Seitenwagenschreiben(Pfad("dir.xmp"), "x", 1), dupFNErr);
    EXPECT_EQ(FileSandbox::Read(Pfad("dir.xmp/inside")), "keep");
    EXPECT_EQ(FileSandbox::List(box_.Path("work")), (std::vector<std::string>{"dir.xmp", "shot.xmp"}));
    // A folder that cannot be written to: an error, the old sidecar intact.
    EXPECT_NE(Seitenwagenschreiben(Pfad("missing/shot.xmp"), "x", 1), noErr);
}

// A file's sidecar is written from what its metadata reader finds: the IPTC
// of a JPEG, or the record and object of a raw file's own sidecar, whose
// properties without an IPTC field stay. exiftool judges the sidecars.
TEST_F(IptcStorage, SidecarsAreMadeFromTheFilesMetadata) {
    const char* const kExiftool = "/usr/bin/exiftool";
    if (!pvtool::Vorhanden(kExiftool) || !pvtool::Vorhanden(pvtool::kConvert))
        GTEST_SKIP() << "exiftool or ImageMagick is missing";
    auto exiftool = [&](const std::string& datei, const std::vector<std::string>& tags) {
        std::vector<std::string> a{kExiftool, "-s3", "-f"};
        for (const std::string& t : tags) a.push_back("-" + t);
        a.push_back(datei);
        std::string aus;
        EXPECT_TRUE(pvtool::Ausfuehren(a, &aus));
        return aus;
    };

    const std::string jpeg = Pfad("harbour photo.jpg");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "8x6", "xc:navy", jpeg}));
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-overwrite_original", "-IPTC:Keywords=sea",
                                    "-IPTC:Keywords=sand", "-IPTC:Caption-Abstract=Boats at dawn", jpeg}));
    ASSERT_EQ(originCreateXMPSidecarFile(Spec("harbour photo.jpg")), noErr);
    ASSERT_TRUE(FileSandbox::Exists(Pfad("harbour photo.xmp")));
    EXPECT_EQ(exiftool(Pfad("harbour photo.xmp"), {"XMP:Subject", "XMP:Description"}), "sea, sand\nBoats at dawn\n");

    // A raw file's sidecar is read and written anew.
    const FSSpec raw = Datei("shot.CR2", "raw bytes");
    FileSandbox::Write(Pfad("shot.xmp"),
                       "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                       "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                       "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
                       "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:CreatorTool='Camera 1.2'>"
                       "<dc:subject><rdf:Bag><rdf:li>harbour</rdf:li></rdf:Bag></dc:subject>"
                       "</rdf:Description></rdf:RDF></x:xmpmeta>");
    ASSERT_EQ(originCreateXMPSidecarFile(raw), noErr);
    EXPECT_EQ(exiftool(Pfad("shot.xmp"), {"XMP:Subject", "XMP:CreatorTool"}), "harbour\nCamera 1.2\n");
    EXPECT_EQ(FileSandbox::Read(Pfad("shot.CR2")), "raw bytes");

    // A file without IPTC data gets no sidecar.
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "8x6", "xc:navy", Pfad("plain.png")}));
    EXPECT_EQ(originCreateXMPSidecarFile(Spec("plain.png")), noErr);
    EXPECT_FALSE(FileSandbox::Exists(Pfad("plain.xmp")));
}

TEST_F(IptcStorage, ColourLabels) {
    const char* namen[] = {"Gray", "Green", "Purple", "Blue", "Yellow", "Red", "Orange"};
    for (SInt32 i = 1; i <= 7; ++i) EXPECT_EQ(Xmpgetlabelname(i), namen[i - 1]);
    EXPECT_EQ(Xmpgetlabelname(0), "");
    EXPECT_EQ(Xmpgetlabelname(8), "");
    Rec a;
    SInt32 index = 0;
    EXPECT_FALSE(Xmpgetlabelindex(a.h, index));
    EXPECT_EQ(index, -1);
    a.r().Label = Str31("purple");
    EXPECT_TRUE(Xmpgetlabelindex(a.h, index));
    EXPECT_EQ(index, 3);
    a.r().Label = Str31("Gr\xC3\xA4y");  // a diacritical mark aside
    EXPECT_TRUE(Xmpgetlabelindex(a.h, index));
    EXPECT_EQ(index, 1);
    a.r().Label = Str31("Pink");
    EXPECT_FALSE(Xmpgetlabelindex(a.h, index));
    EXPECT_EQ(index, -1);
}

}  // namespace
