// The dispatch of the open routine: the load-code table, a named format
// without recognition by content, the two-reader codes, the codes without a
// reader and the raw-import question, the application's own files and
// plug-ins, the kinds that open themselves (resource images, layouts,
// storyboards), and readers that free the buffer or report a stop.
#include <gtest/gtest.h>

#include "records/SlideshowRecords.h"

#include "records/WindowRecords.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "codecs/decoder_fixtures.h"
#include "fileio/FileIO.h"
#include "fileio/ReaderDispatch.h"
#include "fileio/open_test_support.h"
#include "foundation/file_sandbox.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SupportFolders.h"
#include "records/Globals.h"
#include "shell/MenuBar.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/LayoutWindow.h"

namespace {

using pvtest::FileSandbox;

// A popup position of the open-format menu that the tests point at a load code.
constexpr SInt16 kPosition = 250;

class ReaderDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        gespeichert_ = *G_origingParameterPtr;
        G_origingParameterPtr->Miscverboseconsole = 1;
        G_origingParameterPtr->Openformatselection = 1;
        G_origingParameterPtr->Displayrememberrecentfiles = 0;
        G_origingParameterPtr->Openchangefiletype = 0;
        G_origingParameterPtr->Openonlyclearformats = 0;
        G_messagenormal = false;
        G_filtertransferarr[kPosition] = 0;
        FileSandbox::Mkdir(box_.Path("work"));
    }
    void TearDown() override {
        if (bild_) Fensterinhaltloeschen(bild_);
        *G_origingParameterPtr = gespeichert_;
        G_messagenormal = true;
        G_filtertransferarr[kPosition] = 0;
    }

    FSSpec Datei(const std::string& name, const std::string& bytes, OSType typ = 0, OSType creator = 0) {
        const std::string pfad = box_.Path("work/" + name);
        FileSandbox::Write(pfad, bytes);
        FSSpec spec = FileSandbox::Spec(pfad);
        if (typ) {
            FInfo info{};
            EXPECT_EQ(FSpGetFInfo(&spec, &info), noErr);
            info.fdType = typ;
            info.fdCreator = creator;
            EXPECT_EQ(FSpSetFInfo(&spec, &info), noErr);
        }
        return spec;
    }
    // Opens the file with the format index, keeps the messages reported.
    bool Oeffnen(SInt32 formatindex, const FSSpec& datei, SInt32 modus, bool rawanbieten = true) {
        if (bild_) Fensterinhaltloeschen(bild_);
        G_messagestr.clear();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool ok = Bildladen(formatindex, bild_, true, datei, rawanbieten, modus, false, false, 0, 0, false,
                                  nullptr, nullptr);
        fehlerausgabe_ = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        const std::string aus = fehlerausgabe_;
        meldungen_ = opentest::Nummern(aus, "[PV] Error (ALRTOK): ");
        return ok;
    }
    bool MitLadecode(SInt16 ladecode, const FSSpec& datei, SInt32 modus, bool rawanbieten = true) {
        G_filtertransferarr[kPosition] = ladecode;
        return Oeffnen(kPosition, datei, modus, rawanbieten);
    }

    FileSandbox box_;
    Parameterrec gespeichert_;
    Bildrec* bild_ = nullptr;
    std::vector<int> meldungen_;
    std::string fehlerausgabe_;
};

// The raw-import question was asked: with messages kept silently (as here)
// it leaves "Unknown file format" as the message.
bool Rohfragegestellt() { return G_messagestr.str() == "Unknown file format"; }

OSType Vierzeichen(const char* s) {
    return OSType(UInt8(s[0])) << 24 | OSType(UInt8(s[1])) << 16 | OSType(UInt8(s[2])) << 8 | OSType(UInt8(s[3]));
}

const std::string kUnbekannt = "No image format starts like this text, and it runs on for a while.";

TEST(ReaderDispatchTable, EveryLoadCodeHasItsReaderOrNone) {
    const std::set<SInt16> ohneleser = {4, 5, 9, 64, 77, 110, 136, 210};
    for (SInt16 code = -1; code <= 215; ++code) {
        const bool erwartet = code >= kErsterladecode && code <= kLetzterladecode && !ohneleser.count(code);
        EXPECT_EQ(Leserfuerladecode(code) != nullptr, erwartet) << "load code " << code;
    }
    const auto tabelle = pv::fileio::detail::Ladecodetabelle();
    EXPECT_EQ(tabelle.size(), 202u);
    struct Zeile {
        SInt16 code;
        const char* leser;
    };
    const Zeile zeilen[] = {{3, "F_pictauspacken"},  {7, "Tiff_auspacken"},       {16, "Bmpauspacken"},
                            {90, "Bmpauspacken"},    {202, "Bmpauspacken"},       {104, "Dcrawauspacken"},
                            {166, "Dcrawauspacken"}, {130, "Pdsauspacken"},       {137, "Bmpauspacken"},
                            {176, "Irisauspacken"},  {201, "Paperportauspacken"}, {212, "Pfmauspacken"}};
    for (const Zeile& z : zeilen) {
        const auto e =
            std::find_if(tabelle.begin(), tabelle.end(), [&](const auto& r) { return r.ladecode == z.code; });
        ASSERT_NE(e, tabelle.end()) << z.code;
        EXPECT_STREQ(e->leser, z.leser) << "load code " << z.code;
    }
    for (std::size_t i = 1; i < tabelle.size(); ++i) EXPECT_LT(tabelle[i - 1].ladecode, tabelle[i].ladecode);
}

TEST_F(ReaderDispatch, ANamedFormatIsReadOnlyByItsReader) {
    const FSSpec bmp = Datei("photo.bmp", opentest::Bmp24(4, 3, 1, 2, 3));
    EXPECT_TRUE(MitLadecode(16, bmp, 1));
    ASSERT_NE(bild_, nullptr);
    EXPECT_EQ(bild_->Bildbreite, 4);
    EXPECT_FALSE(Ladeerror);

    // Named as PNG, the bitmap is refused by the PNG reader and not
    // recognised by content instead.
    opentest::Probenprotokoll protokoll;
    EXPECT_FALSE(MitLadecode(72, bmp, 1));
    EXPECT_EQ(bild_, nullptr);
    EXPECT_TRUE(protokoll.Gefragt().empty());
    EXPECT_TRUE(Ladeerror);
}

TEST_F(ReaderDispatch, TwoReaderCodesTryTheSecondWhenTheFirstRefuses) {
    const FSSpec datei = Datei("data.img", kUnbekannt);
    EXPECT_FALSE(MitLadecode(130, datei, 1));
    // A compressed IMQ file is no PDS image: the IMQ reader, second, reads it.
    if (!pvtest::decoders::Folder().empty()) {
        const std::vector<UInt8> imq = pvtest::decoders::Read("imq.imq");
        EXPECT_TRUE(MitLadecode(130, Datei("data.imq", std::string(imq.begin(), imq.end())), 1));
        ASSERT_NE(bild_, nullptr);
        EXPECT_EQ(bild_->Formatcode, FourCC("IMQ "));
    }
    // Not a bitmap: the importers get it (and read nothing); a WebP file
    // they read.
    EXPECT_FALSE(MitLadecode(137, datei, 1));
    const unsigned char webp[] = {
        0x52, 0x49, 0x46, 0x46, 0x56, 0x00, 0x00, 0x00, 0x57, 0x45, 0x42, 0x50, 0x56, 0x50, 0x38, 0x4c,
        0x4a, 0x00, 0x00, 0x00, 0x2f, 0x07, 0xc0, 0x01, 0x10, 0x57, 0x10, 0x02, 0x01, 0xc2, 0xff, 0x22,
        0x2f, 0x08, 0xb2, 0x6d, 0x76, 0x97, 0xcd, 0x1f, 0xf1, 0x04, 0x92, 0x36, 0x36, 0x1f, 0x4f, 0xfe,
        0xe0, 0x7f, 0x60, 0x09, 0x32, 0xb0, 0xcc, 0x24, 0x63, 0x40, 0x10, 0xc9, 0x36, 0x7e, 0x85, 0x2f,
        0x82, 0x0a, 0x22, 0x50, 0x81, 0x08, 0x2a, 0xa8, 0xa0, 0x82, 0x0a, 0x12, 0xdf, 0x45, 0xf4, 0x3f,
        0x6a, 0x49, 0x5b, 0x1f, 0xee, 0x35, 0x39, 0xc0, 0x55, 0x1f, 0xf0, 0xd5, 0x00, 0x00};  // 8 x 8
    static_assert(sizeof webp == 94);
    EXPECT_TRUE(MitLadecode(137, Datei("picture.img", std::string(reinterpret_cast<const char*>(webp), sizeof webp)), 1));
    ASSERT_NE(bild_, nullptr);
    EXPECT_EQ(bild_->Bildbreite, 8);
    // A bitmap stops at the first reader.
    EXPECT_TRUE(MitLadecode(137, Datei("photo.bmp", opentest::Bmp24(2, 2, 9, 9, 9)), 1));
}

TEST_F(ReaderDispatch, CodesWithoutAReaderFailOrOfferTheRawImport) {
    const FSSpec datei = Datei("data.bin", kUnbekannt);
    struct Fall {
        SInt32 formatindex;  // 0: through kPosition with the code
        SInt16 code;
        SInt32 modus;
        bool rawanbieten;
        bool frage;
    };
    const Fall faelle[] = {
        {0, 9, 0, true, true},  {0, 77, 0, true, true}, {0, 210, 0, true, true}, {2, 0, 0, true, true},
        {0, 9, 1, true, false}, {0, 9, 0, false, false}, {0, 77, 4, true, false},
    };
    for (const Fall& f : faelle) {
        opentest::Probenprotokoll protokoll;
        bool ok = false;
        if (f.formatindex == 0)
            ok = MitLadecode(f.code, datei, f.modus, f.rawanbieten);
        else
            ok = Oeffnen(f.formatindex, datei, f.modus, f.rawanbieten);
        EXPECT_FALSE(ok) << "code " << f.code << " index " << f.formatindex;
        EXPECT_EQ(Rohfragegestellt(), f.frage)
            << "code " << f.code << " index " << f.formatindex << " mode " << f.modus;
        EXPECT_TRUE(protokoll.Gefragt().empty()) << "no recognition by content";
        EXPECT_TRUE(Ladeerror);
    }
}

TEST_F(ReaderDispatch, AReaderThatReportedAStopGetsNoRawImportQuestion) {
    const FSSpec datei = Datei("data.png", kUnbekannt);
    {
        opentest::Ladecodeersatz ersatz(72, [](Leserkontext& k) -> Boolean {
            k.abgebrochen = true;
            return false;
        });
        EXPECT_FALSE(MitLadecode(72, datei, 0));
        EXPECT_FALSE(Rohfragegestellt());
    }
    {
        opentest::Ladecodeersatz ersatz(72, [](Leserkontext&) -> Boolean { return false; });
        EXPECT_FALSE(MitLadecode(72, datei, 0));
        EXPECT_TRUE(Rohfragegestellt());
    }
    // A stop inside the recognition by content stays there: the question comes.
    opentest::Probenprotokoll protokoll;
    protokoll.Ersetzen(3, [](Leserkontext& k) -> Boolean {
        k.abgebrochen = true;
        return false;
    });
    EXPECT_FALSE(Oeffnen(1, datei, 0));
    EXPECT_TRUE(Rohfragegestellt());
}

TEST_F(ReaderDispatch, AReaderMayFreeTheBufferThroughItsVariable) {
    opentest::Ladecodeersatz ersatz(72, [](Leserkontext& k) -> Boolean {
        DisposePtr(k.puffer);
        k.puffer = nullptr;
        return false;
    });
    EXPECT_FALSE(MitLadecode(72, Datei("data.png", kUnbekannt), 1));
}

TEST_F(ReaderDispatch, OwnFilesAndPluginsNeverReachAReader) {
    struct Fall {
        const char* typ;
        const char* creator;
        SInt32 modus;
        std::vector<int> meldungen;
        bool angebot;
    };
    const Fall faelle[] = {
        {"pref", "PXVN", 0, {}, false},   {"PLUG", "PXVN", 0, {74}, false}, {"PLUG", "PXVN", 1, {74}, false},
        {"8BIF", "8BIM", 0, {}, true},    {"8BFM", "ABCD", 1, {}, false},   {"8BAM", "8BIM", 0, {}, true},
    };
    for (const Fall& f : faelle) {
        const FSSpec datei = Datei("item", kUnbekannt, Vierzeichen(f.typ), Vierzeichen(f.creator));
        opentest::Probenprotokoll protokoll;
        EXPECT_FALSE(Oeffnen(1, datei, f.modus)) << f.typ;
        EXPECT_EQ(meldungen_, f.meldungen) << f.typ << " mode " << f.modus;
        // The offer, kept silently as its alert id.
        EXPECT_EQ(G_messagestr.str() == "ALRT ID:544", f.angebot) << f.typ << " mode " << f.modus;
        EXPECT_TRUE(protokoll.Gefragt().empty()) << f.typ << ": no recognition by content";
        EXPECT_FALSE(Rohfragegestellt()) << f.typ;
        EXPECT_TRUE(Ladeerror);
        EXPECT_EQ(bild_, nullptr);
    }
}

// A filter plug-in opened in the normal mode is offered for installation;
// accepted, it is copied into the user's Plug-ins support folder with its
// bytes, type and creator.
TEST_F(ReaderDispatch, AnAcceptedFilterPluginIsCopiedIntoTheUsersPlugInsFolder) {
    const std::string inhalt = "plug-in code " + kUnbekannt;
    const FSSpec datei = Datei("Sharpen More", inhalt, Vierzeichen("8BFM"), Vierzeichen("8BIM"));
    EXPECT_FALSE(Oeffnen(1, datei, 0));
    EXPECT_EQ(G_messagestr.str(), "ALRT ID:544") << "the offer, accepted as kept messages are";
    FSSpec ordner{};
    ASSERT_TRUE(Supportordnerda(kSupportUserDomain, ordner, kSupportPlugins, false));
    std::string pfad;
    ASSERT_EQ(pv::files::SpecToPath(ordner, pfad), noErr);
    EXPECT_EQ(FileSandbox::Read(pfad + "/Sharpen More"), inhalt);
    FSSpec kopie{};
    kopie.vRefNum = datei.vRefNum;
    ASSERT_EQ(pv::files::PathToSpec(pfad + "/Sharpen More", kopie), noErr);
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&kopie, &info), noErr);
    EXPECT_EQ(info.fdType, Vierzeichen("8BFM"));
    EXPECT_EQ(info.fdCreator, Vierzeichen("8BIM"));
}

TEST_F(ReaderDispatch, KindsThatOpenThemselves) {
    // A startup screen opens from its resource or data fork even when a
    // format is named; one of another size is refused, and no reader is tried.
    G_filtertransferarr[kPosition] = 16;
    opentest::Probenprotokoll protokoll;
    EXPECT_TRUE(Oeffnen(kPosition, Datei("screen", std::string(21888, '\0'), FourCC("SCRN"), FourCC("MACS")), 1))
        << fehlerausgabe_;
    ASSERT_NE(bild_, nullptr);
    EXPECT_EQ(bild_->Bildbreite, 512);
    EXPECT_EQ(bild_->Bildhoehe, 342);
    EXPECT_TRUE(protokoll.Gefragt().empty());
    EXPECT_FALSE(Oeffnen(kPosition, Datei("screen2", kUnbekannt, FourCC("SCRN"), FourCC("MACS")), 1));
    EXPECT_TRUE(protokoll.Gefragt().empty());
    EXPECT_TRUE(Ladeerror);

    // A storyboard goes to the storyboard reader only: one with another
    // header opens nothing, and no image reader is tried.
    EXPECT_FALSE(Oeffnen(1, Datei("show.storyboard", kUnbekannt), 1));
    EXPECT_TRUE(protokoll.Gefragt().empty());
    EXPECT_EQ(G_anfstoryboardptr->Naechstes, nullptr);
    // Without a resource fork there is no picture resource: false, no reader.
    EXPECT_FALSE(MitLadecode(136, Datei("pictures.rsrc", kUnbekannt), 1));
    EXPECT_TRUE(protokoll.Gefragt().empty());
    EXPECT_TRUE(Ladeerror);

    // Layouts open only interactively; either way no image record was filled.
    // (An empty layout document: its window is made.)
    const FSSpec layout = Datei("page", std::string("\x00\x02", 2) + std::string(18, '\0'), FourCC("Layo"),
                                FourCC("PXVN"));
    EXPECT_FALSE(Oeffnen(1, layout, 1));
    EXPECT_EQ(G_anflayoutptr->Naechstes, nullptr);
    EXPECT_TRUE(Oeffnen(1, layout, 0));
    EXPECT_NE(G_anflayoutptr->Naechstes, nullptr);
    EXPECT_TRUE(Ladeerror);
    while (G_anflayoutptr && G_anflayoutptr->Naechstes) Layoutloeschen(G_anflayoutptr->Naechstes->Layoutfenster);
}

}  // namespace
