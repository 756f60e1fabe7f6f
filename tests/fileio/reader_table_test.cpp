// The one reader table: the trial order and the dispatch by load code derived
// from it hold every reader at its place, listed here in full so that no
// entry is lost or moved by a change to the table.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "fileio/ContentRecognition.h"
#include "fileio/ReaderDispatch.h"
#include "fileio/ReaderTable.h"
#include "metadata/OutsideTools.h"
#include "platform/memory/MacMemory.h"
#include "support/test_paths.h"

namespace {

using B = pv::fileio::detail::Probebedingung;

// One expected place in the trial order. The position is not stored: it is the row's index in
// kProbeordnung plus one, so a reader put in between shifts each row after it.
struct Probezeile {
    // Compared by its text, so it has to match the name in the table letter for letter,
    // underscores and capitals included.
    const char* leser;
    // When the trial may be made at all. Most rows hold B::immer; Tiff_auspacken, Subjpegauspacken
    // and the weak readers at the end hold another condition, and the test compares it along with
    // the name.
    B bedingung;
};

// One expected row of the dispatch by load code. Several codes may name the same reader, as 27, 28
// and 29 do with Pbmpgmppmauspacken, but a code stands in one row only.
struct Codezeile {
    // The rows ascend by this number, with gaps where a code has no reader, such as 4, 5 and 9.
    SInt16 code;
    const char* leser;
};

// Every position of the trial order with its reader and condition, position 1 first.
const Probezeile kProbeordnung[] = {
    {"Aolartauspacken", B::immer}, {"Pbb_pba_auspacken", B::immer}, {"Pngauspacken", B::immer},
    {"Photolineauspacken", B::immer}, {"Psfauspacken", B::immer}, {"Mrsidauspacken", B::immer},
    {"Winfaxauspacken", B::immer}, {"Gifauspacken", B::immer}, {"Fax3_auspacken", B::immer},
    {"Ldfauspacken", B::immer}, {"Dntauspacken", B::immer}, {"Ibl_qtl_auspacken", B::immer},
    {"Sinclairauspacken", B::immer}, {"Nasaimgauspacken", B::immer}, {"Artrageauspacken", B::immer},
    {"Ps_raw_auspacken", B::immer}, {"Ithmbauspacken", B::immer}, {"Blpauspacken", B::immer},
    {"Poi_auspacken", B::immer}, {"Bspauspacken", B::immer}, {"Dcrawauspacken", B::immer}, {"Ddsauspacken", B::immer},
    {"Aceauspacken", B::immer}, {"Analyzeauspacken", B::immer}, {"Hdrauspacken", B::immer},
    {"Exrauspacken", B::immer}, {"Webpauspacken", B::immer}, {"Heifauspacken", B::immer}, {"Jxlauspacken", B::immer}, {"Pdsauspacken", B::immer}, {"Wmpauspacken", B::immer},
    {"Tiff_auspacken", B::nichtbeikdc}, {"_8bpsauspacken", B::immer}, {"Skpauspacken", B::immer},
    {"Acornspriteauspacken", B::immer}, {"Bioradauspacken", B::immer}, {"Wmfauspacken", B::immer},
    {"Softimageauspacken", B::immer}, {"Symbionos_mbm_auspacken", B::immer}, {"Figauspacken", B::immer},
    {"F_pictauspacken", B::immer}, {"Paperportauspacken", B::immer}, {"Pptauspacken", B::immer},
    {"Fujiauspacken_raw", B::immer}, {"Jfifauspacken", B::immer}, {"Xcfauspacken", B::immer},
    {"Djvuauspacken", B::immer}, {"Svgauspacken", B::immer}, {"Jpeg2000auspacken", B::immer},
    {"Yuvauspacken", B::immer}, {"Tgaauspacken", B::immer}, {"Mdcauspacken", B::immer}, {"C4_auspacken", B::immer},
    {"Lwfauspacken", B::immer}, {"Wbzauspacken", B::immer}, {"Sgiauspacken", B::immer}, {"Mrcauspacken", B::immer},
    {"Vbmauspacken", B::immer}, {"Mhtauspacken", B::immer}, {"Pdn3auspacken", B::immer}, {"Bmpauspacken", B::immer},
    {"Lcd5auspacken", B::immer}, {"Hgtauspacken", B::immer}, {"Pdfauspacken", B::immer}, {"Imauspacken", B::immer},
    {"Pspauspacken", B::immer}, {"Bayoauspacken", B::immer}, {"Dpxauspacken", B::immer}, {"Df3auspacken", B::immer},
    {"Palmnativeimageauspacken", B::immer}, {"Fireviewerpdbauspacken", B::immer}, {"Icnsauspacken", B::immer},
    {"Pgpfauspacken", B::immer}, {"Zviauspacken", B::immer}, {"Otaauspacken", B::immer},
    {"Tealpaintpdbauspacken", B::immer}, {"Graypaintpdbauspacken", B::immer}, {"Drawitpdbauspacken", B::immer},
    {"Monkeylogocardpdbauspacken", B::immer}, {"Screenshothackpdbauspacken", B::immer},
    {"Jpegpdbauspacken", B::immer}, {"F_iffauspacken", B::immer}, {"Mayaauspacken", B::immer},
    {"F_fliauspacken", B::immer}, {"Electricimageauspacken", B::immer}, {"Pic_411_auspacken", B::immer},
    {"Nasametafileauspacken", B::immer}, {"F_pacauspacken", B::immer}, {"F_imagicauspacken", B::immer},
    {"Rlaauspacken", B::immer}, {"Hpiauspacken", B::immer}, {"Snxauspacken", B::immer}, {"Riffauspacken", B::immer},
    {"Wbinauspacken", B::immer}, {"Fpfauspacken", B::immer}, {"Deltavisionauspacken", B::immer},
    {"Tbcplusauspacken", B::immer}, {"Pgc_pgf_auspacken", B::immer}, {"Sff_auspacken", B::immer},
    {"Pctauspacken", B::immer}, {"Imagelabauspacken", B::immer}, {"Kontronauspacken", B::immer},
    {"Sunauspacken", B::immer}, {"Iss_auspacken", B::immer}, {"Celauspacken", B::immer}, {"Gemauspacken", B::immer},
    {"Cvgauspacken", B::immer}, {"Wpgauspacken", B::immer}, {"Mspauspacken", B::immer}, {"B3dauspacken", B::immer},
    {"Ecwauspacken", B::immer}, {"Sketchauspacken", B::immer}, {"Qdvauspacken", B::immer}, {"Rleauspacken", B::immer},
    {"Imqauspacken", B::immer}, {"Calsauspacken", B::immer}, {"Pmauspacken", B::immer}, {"Epsfauspacken", B::immer},
    {"Prnauspacken", B::immer}, {"Cgmauspacken", B::immer}, {"Csourceauspacken", B::immer},
    {"Xpmauspacken", B::immer}, {"Xbmauspacken", B::immer}, {"T2bauspacken", B::immer}, {"Shpauspacken", B::immer},
    {"F_animatedneochromeauspacken", B::immer}, {"F_degasauspacken", B::immer}, {"F_pcxauspacken", B::immer},
    {"Magauspacken", B::immer}, {"J6iauspacken", B::immer}, {"Clpauspacken", B::immer},
    {"F_spectrum512auspacken", B::immer}, {"Tinyauspacken", B::immer}, {"Esmauspacken", B::immer},
    {"Handyauspacken", B::immer}, {"Faxstf_auspacken", B::immer}, {"Faxexpressauspacken", B::immer},
    {"F_imgauspacken", B::immer}, {"Scitexauspacken", B::immer}, {"Irisauspacken", B::immer},
    {"Pbmpgmppmauspacken", B::immer}, {"Pamauspacken", B::immer}, {"Pfmauspacken", B::immer},
    {"Fujiauspacken", B::immer}, {"Fujiimgauspacken", B::immer}, {"Aniauspacken", B::immer},
    {"Icoauspacken", B::immer}, {"Camauspacken", B::immer}, {"Pwpauspacken", B::immer}, {"Sfwauspacken", B::immer},
    {"Kapauspacken", B::immer}, {"Z32auspacken", B::immer}, {"Mitquicktimeauspacken", B::immer},
    {"Timauspacken", B::immer}, {"Acorndrawauspacken", B::immer}, {"Lotuspicauspacken", B::immer},
    {"Pcpaintauspacken", B::immer}, {"Colorixauspacken", B::immer}, {"Fitsauspacken", B::immer},
    {"Xwdauspacken", B::immer}, {"Dcxauspacken", B::immer}, {"Grpauspacken", B::immer}, {"Dicomauspacken", B::immer},
    {"Nifauspacken", B::immer}, {"_4dauspacken", B::immer}, {"Tnefauspacken", B::immer}, {"Afp_auspacken", B::immer},
    {"Metosat5auspacken", B::immer}, {"Msxauspacken", B::immer}, {"Vffauspacken", B::immer},
    {"Amberauspacken", B::immer}, {"Appleiiauspacken", B::immer}, {"Artauspacken", B::immer},
    {"Psionauspacken", B::immer}, {"Sixelauspacken", B::immer}, {"Pixauspacken", B::immer},
    {"Facesaverauspacken", B::immer}, {"Stxauspacken", B::immer}, {"Viapvlibauspacken", B::immer},
    {"Anpaauspacken", B::immer}, {"Cvpauspacken", B::immer}, {"Wbmpauspacken", B::immer}, {"Logoauspacken", B::immer},
    {"Macpaintauspacken", B::immer}, {"Tclauspacken", B::immer}, {"Xfaceauspacken", B::immer},
    {"Punktdauspacken", B::immer}, {"Vpbauspacken", B::immer}, {"Iplabauspacken", B::immer},
    {"Macdrawauspacken", B::immer}, {"Qntauspacken", B::immer}, {"F_ibmpicauspacken", B::immer},
    {"Appleiihiresauspacken", B::immer}, {"Qlauspacken", B::immer}, {"Vgs8auspacken", B::immer},
    {"Gatanauspacken", B::immer}, {"F_neochromeauspacken", B::immer}, {"Gfxauspacken", B::immer},
    {"F_picauspacken", B::immer}, {"Voxelauspacken", B::immer}, {"Dlauspacken", B::immer}, {"Bldauspacken", B::immer},
    {"_8bimauspacken", B::immer}, {"Doodleauspacken", B::immer}, {"C64auspacken", B::immer},
    {"Hpglauspacken", B::immer}, {"Subjpegauspacken", B::ohnevorschau}, {"Oncorauspacken", B::schwach},
    {"Dj1000auspacken", B::schwachohneabbruch}, {"Bufauspacken", B::schwachohneabbruch},
    {"Trs80auspacken", B::schwachohneabbruch}, {"Drhaloauspacken", B::schwachohneabbruch},
    {"Vitronicauspacken", B::schwachohneabbruch}, {"Rawauspacken", B::schwachohneabbruch},
};

// Every load code with a reader, and the reader it names.
const Codezeile kCodes[] = {
    {3, "F_pictauspacken"}, {6, "Macpaintauspacken"}, {7, "Tiff_auspacken"}, {8, "Riffauspacken"},
    {10, "_8bimauspacken"}, {11, "_8bpsauspacken"}, {12, "Jfifauspacken"}, {13, "Gifauspacken"},
    {14, "F_pcxauspacken"}, {15, "F_imgauspacken"}, {16, "Bmpauspacken"}, {17, "Icoauspacken"},
    {18, "F_ibmpicauspacken"}, {19, "F_fliauspacken"}, {20, "Tgaauspacken"}, {21, "Mspauspacken"},
    {22, "Pcpaintauspacken"}, {23, "Colorixauspacken"}, {24, "Shpauspacken"}, {25, "F_iffauspacken"},
    {26, "Wpgauspacken"}, {27, "Pbmpgmppmauspacken"}, {28, "Pbmpgmppmauspacken"}, {29, "Pbmpgmppmauspacken"},
    {30, "Cgmauspacken"}, {31, "Sunauspacken"}, {32, "Rleauspacken"}, {33, "Xbmauspacken"}, {34, "Pmauspacken"},
    {35, "Xpmauspacken"}, {36, "F_pacauspacken"}, {37, "F_degasauspacken"}, {38, "Tinyauspacken"},
    {39, "F_neochromeauspacken"}, {40, "F_picauspacken"}, {41, "F_spectrum512auspacken"}, {42, "Gemauspacken"},
    {43, "F_animatedneochromeauspacken"}, {44, "F_imagicauspacken"}, {45, "Imagelabauspacken"}, {46, "Hpglauspacken"},
    {47, "Fitsauspacken"}, {48, "Sgiauspacken"}, {49, "Dlauspacken"}, {50, "Xwdauspacken"}, {51, "Wmfauspacken"},
    {52, "Scitexauspacken"}, {53, "Dcxauspacken"}, {54, "Kontronauspacken"}, {55, "Lotuspicauspacken"},
    {56, "Drhaloauspacken"}, {57, "Grpauspacken"}, {58, "Vffauspacken"}, {59, "Appleiihiresauspacken"},
    {60, "Appleiiauspacken"}, {61, "Amberauspacken"}, {62, "Trs80auspacken"}, {63, "Vgs8auspacken"},
    {65, "Qdvauspacken"}, {66, "Clpauspacken"}, {67, "Iplabauspacken"}, {68, "Softimageauspacken"},
    {69, "Gatanauspacken"}, {70, "Cvgauspacken"}, {71, "Msxauspacken"}, {72, "Pngauspacken"}, {73, "Artauspacken"},
    {74, "Psionauspacken"}, {75, "Rawauspacken"}, {76, "Sixelauspacken"}, {78, "Stxauspacken"}, {79, "Pixauspacken"},
    {80, "Magauspacken"}, {81, "Vitronicauspacken"}, {82, "Epsfauspacken"}, {83, "Metosat5auspacken"},
    {84, "Qlauspacken"}, {85, "J6iauspacken"}, {86, "Vpbauspacken"}, {87, "Asciiauspacken"}, {88, "Esmauspacken"},
    {89, "Camauspacken"}, {90, "Bmpauspacken"}, {91, "Voxelauspacken"}, {92, "Nifauspacken"}, {93, "Timauspacken"},
    {94, "Afp_auspacken"}, {95, "Bldauspacken"}, {96, "Gfxauspacken"}, {97, "Fax3_auspacken"}, {98, "Sfwauspacken"},
    {99, "Symbionos_mbm_auspacken"}, {100, "Bioradauspacken"}, {101, "Tiff_auspacken"}, {102, "Qntauspacken"},
    {103, "Dicomauspacken"}, {104, "Dcrawauspacken"}, {105, "Faxstf_auspacken"}, {106, "Calsauspacken"},
    {107, "Sketchauspacken"}, {108, "Mitquicktimeauspacken"}, {109, "Electricimageauspacken"},
    {111, "Xfaceauspacken"}, {112, "Dj1000auspacken"}, {113, "Nasametafileauspacken"}, {114, "Acornspriteauspacken"},
    {115, "Bufauspacken"}, {116, "Mitquicktimeauspacken"}, {117, "Oncorauspacken"}, {118, "Fireviewerpdbauspacken"},
    {119, "Mayaauspacken"}, {120, "Punktdauspacken"}, {121, "Iss_auspacken"}, {122, "Rlaauspacken"},
    {123, "Vbmauspacken"}, {124, "Hpiauspacken"}, {125, "Celauspacken"}, {126, "Wbmpauspacken"},
    {127, "Pgc_pgf_auspacken"}, {128, "Handyauspacken"}, {129, "Handyauspacken"}, {130, "Pdsauspacken"},
    {131, "Gifauspacken"}, {132, "Dpxauspacken"}, {133, "Doodleauspacken"}, {134, "Doodleauspacken"},
    {135, "Tclauspacken"}, {137, "Bmpauspacken"}, {138, "Anpaauspacken"}, {139, "Fujiauspacken"},
    {140, "Fujiimgauspacken"}, {141, "Lwfauspacken"}, {142, "Snxauspacken"}, {143, "Cvpauspacken"},
    {144, "Icoauspacken"}, {145, "Z32auspacken"}, {146, "Tealpaintpdbauspacken"}, {147, "Screenshothackpdbauspacken"},
    {148, "Faxexpressauspacken"}, {149, "Dcrawauspacken"}, {150, "Fireviewerpdbauspacken"}, {151, "Wbinauspacken"},
    {152, "Ldfauspacken"}, {153, "Pspauspacken"}, {154, "Monkeylogocardpdbauspacken"},
    {155, "Monkeylogocardpdbauspacken"}, {156, "Drawitpdbauspacken"}, {157, "Anpaauspacken"},
    {158, "Deltavisionauspacken"}, {159, "Tbcplusauspacken"}, {160, "Csourceauspacken"}, {161, "Logoauspacken"},
    {162, "Pgpfauspacken"}, {163, "Yuvauspacken"}, {164, "Jpeg2000auspacken"}, {165, "Sff_auspacken"},
    {166, "Dcrawauspacken"}, {167, "Graypaintpdbauspacken"}, {168, "B3dauspacken"}, {169, "C4_auspacken"},
    {170, "Imauspacken"}, {171, "Macdrawauspacken"}, {172, "Pdfauspacken"}, {173, "Dcrawauspacken"},
    {174, "Otaauspacken"}, {175, "Dcrawauspacken"}, {176, "Irisauspacken"}, {177, "Dcrawauspacken"},
    {178, "Mdcauspacken"}, {179, "Wbzauspacken"}, {180, "Ecwauspacken"}, {181, "Mrcauspacken"},
    {182, "Dcrawauspacken"}, {183, "Hdrauspacken"}, {184, "Palmnativeimageauspacken"}, {185, "Ddsauspacken"},
    {186, "Pctauspacken"}, {187, "Viapvlibauspacken"}, {188, "Figauspacken"}, {189, "Viapvlibauspacken"},
    {190, "Xcfauspacken"}, {191, "Mhtauspacken"}, {192, "Aniauspacken"}, {193, "Svgauspacken"},
    {194, "Winfaxauspacken"}, {195, "Pwpauspacken"}, {196, "Hgtauspacken"}, {197, "Psfauspacken"},
    {198, "Kapauspacken"}, {199, "Analyzeauspacken"}, {200, "Facesaverauspacken"}, {201, "Paperportauspacken"},
    {202, "Bmpauspacken"}, {203, "Lcd5auspacken"}, {204, "Ithmbauspacken"}, {205, "Blpauspacken"},
    {206, "Wmpauspacken"}, {207, "Sinclairauspacken"}, {208, "Artrageauspacken"}, {209, "Ibl_qtl_auspacken"},
    {211, "Pamauspacken"}, {212, "Pfmauspacken"},
};

// Both lists are walked in step, so a lost, added or swapped reader shows at the first position
// where they part. A deliberate change to the order has to be made in kProbeordnung as well.
TEST(ReaderTable, TrialOrderHoldsEveryReaderAtItsPosition) {
    const auto tabelle = pv::fileio::detail::Probetabelle();
    // This has to stop the test: the loop uses one index for both lists, and a longer table would
    // read past the end of kProbeordnung.
    ASSERT_EQ(tabelle.size(), std::size(kProbeordnung));
    for (std::size_t i = 0; i < tabelle.size(); ++i) {
        // The message counts from 1, as the trial order does; index 0 is reported as position 1.
        EXPECT_STREQ(tabelle[i].leser, kProbeordnung[i].leser) << "position " << i + 1;
        EXPECT_EQ(tabelle[i].bedingung, kProbeordnung[i].bedingung) << "position " << i + 1;
        // A row with the right name but no routine behind it would otherwise pass, since the name
        // is only text.
        EXPECT_NE(tabelle[i].aufruf, nullptr) << "position " << i + 1;
    }
}

// Checks the table in two ways: row by row against kCodes, and through the lookup that takes a
// load code. Code 72, for example, must stand in the row for Pngauspacken, and the lookup must
// return that row's routine.
TEST(ReaderTable, EveryLoadCodeNamesItsReader) {
    const auto tabelle = pv::fileio::detail::Ladecodetabelle();
    // Stops the test on a difference, for the same index is used in kCodes below.
    ASSERT_EQ(tabelle.size(), std::size(kCodes));
    for (std::size_t i = 0; i < tabelle.size(); ++i) {
        // Comparing by row also holds the table to the ascending order of kCodes; the same codes
        // in another order fail here.
        EXPECT_EQ(tabelle[i].ladecode, kCodes[i].code) << "row " << i;
        EXPECT_STREQ(tabelle[i].leser, kCodes[i].leser) << "load code " << kCodes[i].code;
        // The lookup must give the very routine of this row. Comparing the pointers catches a
        // lookup that lands on a neighbouring row, which the names alone would not show.
        EXPECT_EQ(Leserfuerladecode(kCodes[i].code), tabelle[i].aufruf) << "load code " << kCodes[i].code;
    }
}

// Every reader is held to what its file can code (4096 bytes of buffer a
// byte and 64 MiB, GIF 16,384 a byte), except the drawings and documents,
// whose page may take a quarter of what an outside program may, and the codecs that code
// flat areas in next to nothing and the readers that weigh their own data,
// which memory alone holds; each of those is a reader of the table (a
// misspelt name would hold a drawing to its data).
TEST(ReaderTable, EveryReaderButDrawingsAndDenseCodecsIsHeldToItsData) {
    using pv::fileio::detail::Datengrenze;
    using pv::fileio::detail::Grenzart;
    using pv::memory::MemoryLimit;
    // Readers whose limit is the page budget, whatever the length of the file. A reader added to
    // the table and listed neither here nor in the next set is expected to follow the ordinary
    // rule by file length.
    const std::set<std::string> zeichnungen = {
        "Acorndrawauspacken", "Cgmauspacken", "Cvgauspacken", "Djvuauspacken", "Epsfauspacken", "Figauspacken",
        "Gemauspacken", "Hpglauspacken", "Lotuspicauspacken", "Nasametafileauspacken", "Pbb_pba_auspacken",
        "Prnauspacken", "Svgauspacken", "Wmfauspacken", "Wpgauspacken", "Pdfauspacken", "Macdrawauspacken",
        "F_pictauspacken"};
    // Readers for which Datengrenze returns 0, which stands for no limit drawn from the file's
    // length and not for a limit of no bytes.
    const std::set<std::string> ohne = {
        "Mrsidauspacken", "Xcfauspacken", "Fax3_auspacken", "C4_auspacken", "Sff_auspacken", "Winfaxauspacken",
        "Faxstf_auspacken", "Faxexpressauspacken", "Calsauspacken", "Webpauspacken", "Heifauspacken",
        "Jxlauspacken", "Ecwauspacken", "Jpeg2000auspacken", "Pngauspacken", "Tiff_auspacken",
        "Sgiauspacken", "Rleauspacken", "Dicomauspacken", "_8bpsauspacken"};
    // Collects the listed names that really turn up in the table, for the comparison after the
    // loop.
    std::set<std::string> gefunden;
    // 64 MiB, that is 67,108,864 bytes, added on top of the share that grows with the file, so
    // that a very short file still gets a workable buffer.
    const Size spielraum = Size(64) << 20;
    // Goes through the reader table itself and not through the two sets, so a new reader is
    // checked without being entered here. A name that came twice would do no harm, as the sets
    // keep it once.
    for (const auto& zeile : pv::fileio::detail::Lesertabelle()) {
        const std::string name = zeile.leser;
        // 1000 is a sample file length in bytes, chosen so that the share by length and the fixed
        // margin can be told apart in the result.
        const Size grenze = Datengrenze(name, 1000);
        if (zeichnungen.count(name)) {
            gefunden.insert(name);
            // The sample length does not enter here: a drawing of a few bytes may describe a full
            // page.
            EXPECT_EQ(grenze, pv::fileio::detail::kSeitenbudget) << name;
            // The kind of limit is checked besides its size, because the two are answered by
            // separate functions and could drift apart.
            EXPECT_EQ(Grenzart(name), MemoryLimit::renderBudget) << name;
        } else if (ohne.count(name)) {
            gefunden.insert(name);
            // Only the size is checked in this branch; no kind of limit is expected of a reader
            // that has none by its data.
            EXPECT_EQ(grenze, Size(0)) << name;
        } else {
            // For 1000 bytes this is 4,096,000 + 67,108,864 = 71,204,864, and for GIF 16,384,000 +
            // 67,108,864 = 83,492,864.
            EXPECT_EQ(grenze, 1000 * (name == "Gifauspacken" ? 16384 : 4096) + spielraum) << name;
            EXPECT_EQ(Grenzart(name), MemoryLimit::fileData) << name;
        }
    }
    // The union of both sets, to be matched against what the loop met.
    std::set<std::string> alle = zeichnungen;
    alle.insert(ohne.begin(), ohne.end());
    // A misspelt name is never met in the loop, so it is missing from gefunden and the sets
    // differ. Without this check the reader meant by it would merely be tested under the ordinary
    // rule.
    EXPECT_EQ(gefunden, alle) << "every reader named is in the table";
    // A negative length counts as zero. Multiplied as it stands, -5 would take 20,480 bytes off
    // the margin.
    EXPECT_EQ(Datengrenze("Pcxauspacken", -5), spielraum) << "no data: the margin alone";
    // The way from a load code to the reader's name, with a code that shares its reader with 16,
    // 90 and 137.
    EXPECT_EQ(pv::fileio::detail::Ladecodeleser(202), "Bmpauspacken");
    // Code 2 lies below the first code in the table, 3; the answer is an empty name.
    EXPECT_TRUE(pv::fileio::detail::Ladecodeleser(2).empty());
}

// Returns the whole file as one string. A file that cannot be opened gives an empty string and no
// error, so callers that depend on the file check first that it exists.
std::string Inhalt(const std::filesystem::path& datei) {
    // Binary mode keeps the bytes as they are, with no translation of line ends.
    std::ifstream ein(datei, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(ein), std::istreambuf_iterator<char>());
}

// Every reader of the table (its routine defined in src/) has a fuzz target:
// a `pv_fuzz_target(name entry)` line whose fuzz/targets/<name>.cpp calls it,
// with at least one seed in fuzz/corpus/<name>/.
TEST(ReaderTable, EveryRealReaderHasAFuzzTarget) {
    namespace fs = std::filesystem;
    // Two levels up from the fixtures folder: /x/tests/fixtures gives /x. A slash at the end of
    // the macro would use up one of the two steps, and the path would stop at /x/tests.
    const fs::path quelle = fs::path(PV_FIXTURES_DIR).parent_path().parent_path();
    // Everything below is read from the source tree, so a wrong root has to end the test here,
    // with the path in the message.
    ASSERT_TRUE(fs::exists(quelle / "CMakeLists.txt")) << quelle;

    // A set, because the test asks about each reader by name and one name is enough however often
    // it is used.
    std::set<std::string> leser;
    for (const auto& z : pv::fileio::detail::Lesertabelle()) leser.insert(z.leser);

    // Where each reader is defined.
    std::map<std::string, fs::path> definiert;
    // The files come in no fixed order. That does not matter, as only the presence of a name in
    // definiert is asked for later, not its path.
    for (const auto& e : fs::recursive_directory_iterator(quelle / "src")) {
        if (e.path().extension() != ".cpp") continue;
        const std::string text = Inhalt(e.path());
        // The line break in front ties the match to a return type at the very start of a line.
        // Indented calls, local variables and functions marked static are passed over, so a reader
        // has to be defined in this form to be found.
        for (const std::string typ : {"\nBoolean ", "\nbool "})
            for (std::size_t p = text.find(typ); p != std::string::npos; p = text.find(typ, p + 1)) {
                // Steps over the line break, the type and the blank: 9 characters for Boolean, 6
                // for bool.
                const std::size_t anfang = p + typ.size();
                const std::size_t klammer = text.find('(', anfang);
                // With no bracket in the rest of the text, no later match can have one either, so
                // the search for this type ends.
                if (klammer == std::string::npos) break;
                // From a line starting "Boolean Gifauspacken(" this cuts out "Gifauspacken". For a
                // variable the piece runs on to some later bracket and is no reader's name, so the
                // lookup below drops it.
                const std::string name = text.substr(anfang, klammer - anfang);
                if (leser.count(name)) definiert[name] = e.path();
            }
    }
    // Filled only with names whose definition was found; once the loop is through, it holds the
    // same names as leser.
    std::set<std::string> echt;
    for (const std::string& name : leser) {
        // Ends the test at the first reader without a definition under src/, since the comparison
        // with the fuzz targets would be incomplete.
        ASSERT_TRUE(definiert.count(name)) << name << " is defined nowhere";
        echt.insert(name);
    }
    // Guards against an empty run: with no rows in the table, the loops over leser and echt would
    // pass without checking anything.
    for (const char* name : {"Bmpauspacken", "Gifauspacken", "Jfifauspacken", "Pngauspacken", "Tiff_auspacken"})
        EXPECT_TRUE(echt.count(name)) << name;

    // The readers the fuzz targets call.
    std::set<std::string> gefuzzt;
    // Kept in a named string because the regex iterators below point into it for as long as the
    // loop runs.
    const std::string cmake = Inhalt(quelle / "CMakeLists.txt");
    // Group 1 is the target, group 2 its entry. Only blanks and tabs may stand before the call, so
    // a line commented out with # does not count. The form is strict: one blank between the two
    // words and the bracket right after, on a single line. The line break at the end is not
    // consumed, which leaves it to start the match of the next line.
    const std::regex zeile(R"((?:^|\n)[ \t]*pv_fuzz_target\((\w+) (\w+)\))");
    // Counts the matching lines, whether or not their target calls a reader.
    int ziele = 0;
    for (auto it = std::sregex_iterator(cmake.begin(), cmake.end(), zeile); it != std::sregex_iterator(); ++it) {
        ++ziele;
        const std::string ziel = (*it)[1];
        const fs::path datei = quelle / "fuzz" / "targets" / (ziel + ".cpp");
        // Needed before reading: a missing file would come back as empty text, name no reader and
        // be skipped below as if it were a target of another kind.
        ASSERT_TRUE(fs::exists(datei)) << datei;
        const std::string text = Inhalt(datei);
        // Set for each target anew; it decides whether a seed is demanded of it.
        bool leserziel = false;
        // Called, or handed to the shared frame (RunNamedReader): the name
        // whole, not the start of a longer one.
        auto nennt = [&text](const std::string& name) {
            // After a hit inside a longer word the search goes on one character further, since the
            // whole name may still follow later in the text.
            for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
                // At either end of the text a blank stands in for the missing neighbour, so a name
                // there counts as whole.
                const char vor = at > 0 ? text[at - 1] : ' ';
                const char nach = at + name.size() < text.size() ? text[at + name.size()] : ' ';
                // The underscore belongs to a name as letters and digits do. The cast is needed
                // because isalnum is undefined for negative values, which a plain char may hold
                // for bytes above 127.
                const auto teil = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
                // Looking for Fujiauspacken in a text with Fujiauspacken_raw finds a hit, but the
                // underscore after it rejects it; otherwise one target would cover both readers.
                if (!teil(vor) && !teil(nach)) return true;
            }
            return false;
        };
        // Runs through all readers without stopping at the first, as one target may serve several.
        for (const std::string& name : echt)
            if (nennt(name)) {
                gefuzzt.insert(name);
                leserziel = true;
            }
        // A target that names no reader tests something else, and its corpus is not looked at
        // here.
        if (!leserziel) continue;
        bool saat = false;
        const fs::path korpus = quelle / "fuzz" / "corpus" / ziel;
        // Iterating over a folder that does not exist would throw. Asked first, a missing folder
        // just leaves saat false and is reported like an empty one; a .keep file alone does not
        // count as a seed either.
        if (fs::is_directory(korpus))
            for (const auto& s : fs::directory_iterator(korpus))
                if (s.is_regular_file() && s.path().filename() != ".keep") saat = true;
        // Does not stop the test, so one run names all the targets without a seed.
        EXPECT_TRUE(saat) << "no seed in " << korpus;
    }
    // If the lines in CMakeLists.txt changed their form, the pattern would match none of them;
    // this tells that case apart from readers that lack a target.
    EXPECT_GT(ziele, 0);
    // The check the rest leads up to. A target file without its line in CMakeLists.txt was never
    // read, so a reader called only there is reported as well.
    for (const std::string& name : echt) EXPECT_TRUE(gefuzzt.count(name)) << name << " has no fuzz target";
}

}  // namespace
