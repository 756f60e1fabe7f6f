// The central save routine and its writer dispatch: round trips through the
// writers judged by ImageMagick, the re-pointing of the image after a save,
// copies, refused formats, the questions the formats raise, tiles on
// request, deleting the original after Save As and the Finder information
// a saved file gets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "prefs/SettingsRecords.h"
#include "fileio/FinderComments.h"
#include "prefs/SaveCodes.h"
#include "fileio/WriterDispatch.h"
#include "platform/ui/Dialogs.h"
#include "foundation/Aliases.h"
#include "foundation/FileHelpers.h"
#include "platform/files/AppleDouble.h"
#include "metadata/Exif.h"
#include "metadata/IptcFields.h"
#include "processing/AlphaChannel.h"
#include "save_test_support.h"
#include "support/settings_state.h"

namespace {

using pvtest::FileSandbox;
using pvtest::Rgbbild;

class SaveRoutine : public pvtest::SaveFixture {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
};

TEST_F(SaveRoutine, WrittenFilesReadBackWithTheSamePixelsAndTheImagePointsToThem) {
    struct Case {
        const char* name;
        OSType typ;
        int tiefe;
        const char* formatname;
    };
    const Case cases[] = {
        {"bmp32.bmp", FourCC("BMP "), 32, "BMP"},
        {"png32.png", FourCC("PNGf"), 32, "PNG"},
        {"bmp8.bmp", FourCC("BMP "), 8, "BMP"},
        {"png8.png", FourCC("PNGf"), 8, "PNG"},
        {"gif8.gif", FourCC("GIFf"), 8, "GIF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bildrec* b = Bild(13, 7, c.typ, c.tiefe);
        ASSERT_TRUE(Speichern(b, c.name));

        Rgbbild gelesen;
        ASSERT_TRUE(pvtest::Lesen(Pfad(c.name), gelesen));
        EXPECT_EQ(gelesen.breite, 13);
        EXPECT_EQ(gelesen.hoehe, 7);
        EXPECT_EQ(gelesen.rgb, c.tiefe == 32 ? pvtest::Musterrgb(0, 0, 13, 7) : Indexrgb(13, 7));

        EXPECT_TRUE(b->Dateivorhanden);
        EXPECT_EQ(b->Dateispec.name.str(), c.name);
        EXPECT_EQ(b->Dateispec.parID, Spec(c.name).parID);
        EXPECT_EQ(b->Formatcode, c.typ);
        EXPECT_EQ(b->Formatname.str(), c.formatname);
        EXPECT_EQ(b->Bilddateigroesse, SInt32(FileSandbox::Read(Pfad(c.name)).size()));
        EXPECT_FALSE(b->Bildveraendert);
    }
    EXPECT_EQ(Reste(), std::vector<std::string>{});
}

// A PNG save puts the image's metadata into the file's XMP as exiftool reads
// it: the IPTC record, the packet read with the file and the EXIF data, each
// alone. An image without any gets no XMP block and no XMP object (the XMP
// toolkit is not needed for it).
TEST_F(SaveRoutine, APngSaveWritesTheXmpOfItsMetadataAndNoneWithout) {
    if (!pvtool::Vorhanden("/usr/bin/exiftool")) GTEST_SKIP() << "exiftool is missing";
    G_origingParameterPtr->Savepngstorexmp = 1;
    const std::string paket =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='3'/>"
        "</rdf:RDF></x:xmpmeta>";
    struct Case {
        const char* name;
        int art;  // 0 nothing, 1 an IPTC caption, 2 a packet, 3 EXIF
        const char* erwartet;
    };
    const Case cases[] = {{"ohne.png", 0, ""},
                          {"iptc.png", 1, "-Description=Harbour\n"},
                          {"paket.png", 2, "-Rating=3\n"},
                          {"exif.png", 3, "-Make=Cam\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bildrec* b = Bild(5, 4, FourCC("PNGf"));
        if (c.art == 1) {
            Initiptchdl(b->Iptcdaten);
            PasSetIPTCVal(b->Iptcdaten, 0, "Harbour", 7, true, 1);
        } else if (c.art == 2) {
            b->Xmphdl = NewHandle(Size(paket.size()));
            std::memcpy(*b->Xmphdl, paket.data(), paket.size());
        } else if (c.art == 3) {
            ExifAllocInfo(b->Exifdaten);
            ExifSetIFD0String(b->Exifdaten, 271, "Cam", 4, 1);
        }
        ASSERT_TRUE(Speichern(b, c.name));
        std::string xmp;
        ASSERT_TRUE(pvtool::Programm({"/usr/bin/exiftool", "-args", "-XMP:Description", "-XMP:Rating", "-XMP:Make",
                                      Pfad(c.name)},
                                     xmp));
        EXPECT_EQ(xmp, c.erwartet);
        if (c.art == 0) {
            EXPECT_EQ(b->Xmpdaten, nullptr);
            EXPECT_EQ(b->Xmphdl, nullptr);
        }
        Rgbbild gelesen;
        ASSERT_TRUE(pvtest::Lesen(Pfad(c.name), gelesen));
        EXPECT_EQ(gelesen.rgb, pvtest::Musterrgb(0, 0, 5, 4));
    }
}

// A save writes the image's resolution into the EXIF tags it has, in inches:
// a PNG's XMP carries them as exiftool reads it.
TEST_F(SaveRoutine, TheExifResolutionTagsFollowTheImage) {
    if (!pvtool::Vorhanden("/usr/bin/exiftool")) GTEST_SKIP() << "exiftool is missing";
    G_origingParameterPtr->Savepngstorexmp = 1;
    Bildrec* b = Bild(5, 4, FourCC("PNGf"));
    ExifAllocInfo(b->Exifdaten);
    ExifSetIFD0String(b->Exifdaten, 271, "Cam", 4, 1);
    ExifSetRational(b->Exifdaten, 0, 282, 72, 1);
    ExifSetRational(b->Exifdaten, 0, 283, 72, 1);
    ExifAppendShortTag(b->Exifdaten, 0, 296, 3);  // centimetres
    b->Aufloesungx = 300;
    b->Aufloesungy = 150;
    ASSERT_TRUE(Speichern(b, "exif.png"));
    std::string out;
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/exiftool", "-args", "-n", "-XMP:Make", "-XMP:XResolution",
                                  "-XMP:YResolution", "-XMP:ResolutionUnit", Pfad("exif.png")},
                                 out));
    EXPECT_EQ(out, "-Make=Cam\n-XResolution=300\n-YResolution=150\n-ResolutionUnit=2\n");
}

// Names that an FSSpec cannot hold (characters Mac Roman lacks, 64 bytes and
// more) are chosen in the dialog, written under that very name, and the
// image then points to the file it wrote.
TEST_F(SaveRoutine, TheDialogSavesUnderNamesAnFSSpecCannotHold) {
    const std::string names[] = {
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.png",  // 日本語
        "\xF0\x9F\x93\xB7 camera.png",                    // an emoji
        std::string(196, 'l') + ".png",                     // 200 bytes
    };
    G_origingParameterPtr->Saveformatselection = kPngcode;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Bildrec* b = Bild(13, 7, FourCC("PNGf"), 32);
        ASSERT_TRUE(Dialogspeichern(b, name));
        Rgbbild gelesen;
        ASSERT_TRUE(pvtest::Lesen(Pfad(name), gelesen));
        EXPECT_EQ(gelesen.rgb, pvtest::Musterrgb(0, 0, 13, 7));
        std::string pfad;
        ASSERT_EQ(pv::files::SpecToPath(b->Dateispec, pfad), noErr);
        EXPECT_EQ(pfad, Pfad(name));
    }
    EXPECT_EQ(Reste(), std::vector<std::string>{});
}

TEST_F(SaveRoutine, RefusedSavesWriteNothing) {
    struct Case {
        const char* what;
        OSType typ;
        int tiefe;
        SInt32 modus;
        std::vector<std::string> meldung;  // parts of what the user is told (none: nothing)
    };
    const Case cases[] = {
        {"a type no writer knows, without dialog", FourCC("zzzz"), 32, 1, {}},
        {"a format without writer", FourCC("HPGL"), 32, 1, {"out.x", "cannot write HP-GL files."}},
        {"a palette file of a 32-bit image, interactive", FourCC("PALl"), 32, 0, {"ALRT ID:524"}},
        {"a palette file of a 32-bit image, batch", FourCC("PALl"), 32, 1, {"ALRT ID:503"}},
        {"a palette file of a 32-bit image, browser", FourCC("PALl"), 32, 4, {"ALRT ID:503"}},
    };
    const pv::save::detail::ScopedWriterGap ohne(kHpglcode);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bildrec* b = Bild(4, 4, c.typ, c.tiefe);
        G_messagenormal = false;
        G_messagestr.clear();
        EXPECT_FALSE(Speichern(b, "out.x", c.modus));
        G_messagenormal = true;
        if (c.meldung.empty()) {
            EXPECT_EQ(G_messagestr.str(), "");
        }
        for (const std::string& teil : c.meldung) EXPECT_NE(G_messagestr.str().find(teil), std::string::npos) << teil;
        EXPECT_FALSE(FileSandbox::Exists(Pfad("out.x")));
        EXPECT_FALSE(b->Dateivorhanden);
        EXPECT_TRUE(b->Bildveraendert);
    }
}

// An indexed image saved as a palette file: its 256 colours, 3 bytes each.
TEST_F(SaveRoutine, APaletteFileHoldsTheImagesColourTable) {
    Bildrec* b = Bild(4, 4, FourCC("PALl"), 8);
    for (int i = 0; i < 256; ++i)
        b->Bildpalette[i] = RGBColor{UInt16(i * 0x101), UInt16((255 - i) * 0x101), UInt16((i * 7 % 256) * 0x101)};
    ASSERT_TRUE(Speichern(b, "colours.act"));
    const std::string daten = FileSandbox::Read(Pfad("colours.act"));
    ASSERT_EQ(daten.size(), 768u);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(UInt8(daten[3 * i]), i);
        EXPECT_EQ(UInt8(daten[3 * i + 1]), 255 - i);
        EXPECT_EQ(UInt8(daten[3 * i + 2]), i * 7 % 256);
    }
}

TEST_F(SaveRoutine, SliceFormatNeedsSlices) {
    Bildrec* b = Bild(4, 4, FourCC("PNGf"));
    G_messagenormal = false;
    G_messagestr.clear();
    EXPECT_FALSE(Speicherformatpruefen(b, kSlicecode, Spec("s.html"), 1));
    EXPECT_NE(G_messagestr.str().find("no slices"), std::string::npos);
    b->Sliceanzahl = 1;
    b->Slices = NewHandleClear(sizeof(Sliceeintrag));
    G_messagestr.clear();
    EXPECT_TRUE(Speicherformatpruefen(b, kSlicecode, Spec("s.html"), 1));  // sliced: the slice page writer takes it
    EXPECT_EQ(G_messagestr.str(), "");
    DisposeHandle(b->Slices);
    b->Slices = nullptr;
    G_messagenormal = true;
    EXPECT_TRUE(Speicherformatpruefen(b, kPngcode, Spec("s.png"), 1));
}

TEST_F(SaveRoutine, ACopyLeavesTheWindowAloneButTheFileGetsCommentLabelAndHiddenExtension) {
    Bildrec* b = Bild(6, 3, FourCC("PNGf"));
    ASSERT_TRUE(Speichern(b, "own.png"));
    b->Bildveraendert = true;
    b->Formatname.assign("Own name");
    b->Bilddateigroesse = 1234;
    const std::string kommentar = "a comment";
    std::copy(kommentar.begin(), kommentar.end(), b->Finderkommentar);
    b->Finderkommentarlaenge = SInt32(kommentar.size());
    b->Labelwert = 3;
    G_origingParameterPtr->Savehidesuffix = 1;

    ASSERT_TRUE(Speichern(b, "copy.png", 1, true));

    EXPECT_EQ(b->Dateispec.name.str(), "own.png");
    EXPECT_EQ(b->Formatcode, FourCC("PNGf"));
    EXPECT_EQ(b->Formatname.str(), "Own name");
    EXPECT_EQ(b->Bilddateigroesse, 1234);
    EXPECT_TRUE(b->Bildveraendert);
    char gelesen[256] = {};
    SInt32 laenge = 0;
    const FSSpec kopie = Spec("copy.png");
    DTCommentHolen(kopie.vRefNum, kopie.parID, Str255(kopie.name), gelesen, laenge, sizeof gelesen);
    EXPECT_EQ(std::string(gelesen, laenge), kommentar);
    SInt32 label = 0;
    EXPECT_EQ(originGetFileLabel(kopie, label), noErr);
    EXPECT_EQ(label, 3);
    EXPECT_TRUE(Hidesuffixflaggesetzt(kopie));
    EXPECT_FALSE(Hidesuffixflaggesetzt(Spec("own.png")));  // written before, with the setting off
}

TEST_F(SaveRoutine, SaveCreatorKindFourLeavesTypeAndCreatorZero) {
    // Zero type and creator are nothing to store: the file keeps no sidecar
    // and reads as what its extension implies. Kind 0 keeps the writer's
    // (stored in a sidecar, as the name's extension implies another type).
    for (SInt32 art : {0, 4}) {
        SCOPED_TRACE(art);
        G_origingParameterPtr->Savecreatorkind = art;
        const std::string name = "kind" + std::to_string(art) + ".dat";
        Bildrec* b = Bild(2, 2, FourCC("BMP "));
        ASSERT_TRUE(Speichern(b, name));
        FInfo info{};
        const FSSpec datei = Spec(name);
        ASSERT_EQ(FSpGetFInfo(&datei, &info), noErr);
        EXPECT_EQ(info.fdCreator == FourCC("PXVN"), art == 0);
        EXPECT_EQ(FileSandbox::Exists(pv::files::SidecarPath(Pfad(name))), art == 0);
    }
}

TEST_F(SaveRoutine, SplitRequestsLastOneSave) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Savesplitkind = 0;
    p.Savesplitwidth = 5;
    p.Savesplitheight = 5;

    // A tick left from the dialog does not carry over to the next save.
    p.Savedosplit = 1;
    Bildrec* b = Bild(8, 8, FourCC("PNGf"));
    ASSERT_TRUE(Speichern(b, "whole.png"));
    EXPECT_EQ(p.Savedosplit, 0);
    EXPECT_EQ(FileSandbox::List(ordner), std::vector<std::string>{"whole.png"});

    // Batch conversion asks with -1: tiles, and the image keeps its file.
    p.Savedosplit = -1;
    Bildrec* c = Bild(8, 8, FourCC("PNGf"));
    ASSERT_TRUE(Speichern(c, "tile.png"));
    EXPECT_EQ(FileSandbox::List(ordner),
              (std::vector<std::string>{"tile-01-01.png", "tile-01-02.png", "tile-02-01.png", "tile-02-02.png",
                                        "whole.png"}));
    EXPECT_FALSE(c->Dateivorhanden);
    EXPECT_TRUE(c->Bildveraendert);
}

TEST_F(SaveRoutine, SaveAsDeletesTheOriginalOnlyWhenJustTheExtensionChanged) {
    FileSandbox::Mkdir(Pfad("other"));
    G_origingParameterPtr->Savedeleteoriginal = 1;
    struct Case {
        const char* neu;  // in the folder "other"
        SInt16 code;
        bool geloescht;
    };
    const Case cases[] = {
        {"other/photo.png", 26, true},   // another folder, another extension
        {"other/photo.bmp", 9, false},   // the same name and extension
        {"other/picture.png", 26, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.neu);
        Bildrec* b = Bild(3, 3, FourCC("BMP "));
        ASSERT_TRUE(Speichern(b, "photo.bmp"));
        G_origingParameterPtr->Saveformatselection = c.code;
        ASSERT_TRUE(Dialogspeichern(b, c.neu));
        EXPECT_TRUE(FileSandbox::Exists(Pfad(c.neu)));
        EXPECT_EQ(FileSandbox::Exists(Pfad("photo.bmp")), !c.geloescht);
        EXPECT_EQ(b->Dateispec.name.str(), Spec(c.neu).name.str());
    }
}

// The same with names of any script and length: only the extensions of
// the whole names are compared.
TEST_F(SaveRoutine, SaveAsDeletesTheOriginalOfAUnicodeNameOnlyWhenJustTheExtensionChanged) {
    FileSandbox::Mkdir(Pfad("other"));
    G_origingParameterPtr->Savedeleteoriginal = 1;
    const std::string foto = "\xE5\x86\x99\xE7\x9C\x9F " + std::string(70, 'x');
    const struct {
        std::string neu;
        SInt16 code;
        bool geloescht;
    } cases[] = {
        {"other/" + foto + ".png", 26, true},
        {"other/" + foto + ".bmp", 9, false},
        {"other/" + foto + "2.png", 26, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.neu);
        Bildrec* b = Bild(3, 3, FourCC("BMP "));
        ASSERT_TRUE(Speichern(b, foto + ".bmp"));
        ASSERT_TRUE(FileSandbox::Exists(Pfad(foto + ".bmp")));
        G_origingParameterPtr->Saveformatselection = c.code;
        ASSERT_TRUE(Dialogspeichern(b, c.neu));
        EXPECT_TRUE(FileSandbox::Exists(Pfad(c.neu)));
        EXPECT_EQ(FileSandbox::Exists(Pfad(foto + ".bmp")), !c.geloescht);
        std::remove(Pfad(c.neu).c_str());
    }
}

TEST_F(SaveRoutine, AFailedDialogSaveKeepsTheImagesFileAndUnicodeName) {
    Bildrec* b = Bild(20, 20, FourCC("PNGf"));
    ASSERT_TRUE(Speichern(b, "kept.png"));
    const FSSpec vorher = b->Dateispec;
    b->Unicodename.length = 4;
    for (int i = 0; i < 4; ++i) b->Unicodename.unicode[i] = UniChar("kept"[i]);
    b->Unicodenamevorhanden = 1;
    b->Bildveraendert = true;
    G_origingParameterPtr->Saveformatselection = kPngcode;
    pv::files::InjectWriteFailureAfter(10);
    G_messagenormal = false;

    EXPECT_FALSE(Dialogspeichern(b, "elsewhere.png"));

    pv::files::ClearWriteFailureInjection();
    G_messagenormal = true;
    EXPECT_EQ(b->Dateispec.name.str(), vorher.name.str());
    EXPECT_EQ(b->Dateispec.parID, vorher.parID);
    EXPECT_EQ(b->Unicodename.length, 4);
    EXPECT_EQ(b->Unicodenamevorhanden, 1);
    EXPECT_TRUE(b->Bildveraendert);
    EXPECT_FALSE(FileSandbox::Exists(Pfad("elsewhere.png")));
    EXPECT_EQ(G_folderptr->Recentitemsanz, 1);  // only the first save entered the list
}

TEST_F(SaveRoutine, QuestionsOfTheFormatEndTheSaveWithButtonTwo) {
    // A 1-bit alpha channel into a format with 8-bit alpha: the user cancels.
    Bildrec* b = Bild(8, 8, FourCC("BMP "));
    ASSERT_EQ(PrvNewGWorld(&b->Alphagworld, 8, 8, 1, nullptr), 0);
    pv::alerts::AnswerAlertsWith(2);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Speichern(b, "alpha.bmp", 0));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Alert 2014"), std::string::npos) << log;
    EXPECT_FALSE(FileSandbox::Exists(Pfad("alpha.bmp")));

    // Batch use asks nothing and converts.
    EXPECT_TRUE(Speichern(b, "alpha.bmp", 1));
    EXPECT_EQ(Returnalphabits(b), 8);
    EXPECT_EQ(b->Farbmodus, 4);  // switched to RGB
}

TEST_F(SaveRoutine, TransparentColourQuestion) {
    struct Case {
        int tiefe;
        SInt16 code;
        SInt32 modus;
        SInt16 antwort;
        bool ergebnis;
        std::string meldung;
        bool alphadanach;
    };
    const std::string verloren = "The transparent colour of the image cannot be kept in this file format.";
    const Case cases[] = {
        {32, 26, 0, 0, true, "", false},           // PNG keeps it
        {32, 9, 0, 0, true, verloren, false},      // BMP does not
        {32, 9, 1, 0, true, "", false},            // 32 bits outside interactive use: nothing
        {32, 3, 0, 1, true, "", true},             // TIFF: alpha built from the colour
        {32, 3, 0, 3, true, "", false},            // ... or not
        {32, 3, 0, 2, false, "", false},           // ... or the save stops
        {8, 9, 1, 0, true, verloren, false},       // other depths: also in batch use
        {8, 51, 1, 0, true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tiefe) + " bits, code " + std::to_string(c.code) + ", mode " +
                     std::to_string(c.modus));
        Bildrec* b = Bild(4, 4, FourCC("PNGf"), c.tiefe);
        b->Transparenzaktiv = true;
        pv::alerts::AnswerAlertsWith(c.antwort);
        G_messagenormal = c.antwort != 0;  // questions go to the alert answer, messages to the string
        G_messagestr.clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(Transparenzpruefen(b, c.code, c.modus), c.ergebnis);
        testing::internal::GetCapturedStderr();
        G_messagenormal = true;
        EXPECT_EQ(G_messagestr.str(), c.meldung);
        EXPECT_EQ(b->Alphagworld != nullptr, c.alphadanach);
    }
}

TEST_F(SaveRoutine, MergingTheProfileWritesAConvertedCopyAndKeepsTheImage) {
    G_origingParameterPtr->Savemergeprofileintoimage = 1;
    Bildrec* b = Bild(5, 5, FourCC("PNGf"));
    b->Farbprofilaktiv = true;
    GWorldPtr eigene = b->Bildgworld;
    ASSERT_TRUE(Speichern(b, "merged.png"));
    EXPECT_EQ(b->Bildgworld, eigene);
    EXPECT_TRUE(b->Farbprofilaktiv);  // still pending for the window
    Rgbbild gelesen;
    ASSERT_TRUE(pvtest::Lesen(Pfad("merged.png"), gelesen));
    EXPECT_EQ(gelesen.rgb, pvtest::Musterrgb(0, 0, 5, 5));  // no display profile here: unconverted
}

// A web-ready save from the dialog writes without resources through its own
// copy of the save settings: the caller's record keeps its resource switch,
// also when the save ends at a question of the format.
TEST_F(SaveRoutine, AWebReadySaveLeavesTheCallersSaveSettingsAsTheyWere) {
    constexpr SInt32 kResourceSwitch = 176;  // byte offset in the save settings
    Parameterrec& p = *G_origingParameterPtr;
    p.Savewebready = 1;
    p.Savejpegaskbeforesave = 1;
    p.Saveformatselection = 11;  // JPEG
    Speicherwortsetzen(einstellungen, kResourceSwitch, 1);
    Bildrec* b = Bild(8, 8, FourCC("JPEG"));

    // The note on a low JPEG quality is switched off: the queued answer is
    // for the JPEG options.
    const SInt32 lowQualityNote = G_notearr[32];
    G_notearr[32] = 1;
    pv::ui::driver::AnswerNextModal(2);  // the JPEG options are cancelled
    EXPECT_FALSE(Dialogspeichern(b, "web.jpg"));
    EXPECT_FALSE(FileSandbox::Exists(Pfad("web.jpg")));
    EXPECT_EQ(Speicherwort(einstellungen, kResourceSwitch), 1);

    EXPECT_TRUE(Dialogspeichern(b, "web.jpg"));
    EXPECT_TRUE(FileSandbox::Exists(Pfad("web.jpg")));
    EXPECT_EQ(Speicherwort(einstellungen, kResourceSwitch), 1);
    G_notearr[32] = lowQualityNote;
}

}  // namespace
