#include "fileio/ReaderDispatch.h"

#include <algorithm>

#include "bridges/PrvMemory.h"
#include "fileio/ContentRecognition.h"
#include "fileio/LayoutDocumentStandIns.h"
#include "fileio/OpenDialog.h"
#include "formats/core/CoreReaders.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/core/QuickTimeHelpers.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster2/Raster2Readers.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "formats/vector/VectorReaders.h"
#include "foundation/Alerts.h"
#include "foundation/FoundationReaderStandIns.h"
#include "foundation/ProgressDialog.h"
#include "metadata/MetadataReaderStandIns.h"
#include "slideshow/StoryboardStandIns.h"

namespace pv::fileio::detail {
namespace {

// Every load code with a reader, in the order of the codes. Where two readers
// are named, the second runs only when the first refused the file.
Ladecodeeintrag g_ladecodetabelle[] = {
    {3, "F_pictauspacken",
     [](Leserkontext& k) -> Boolean {
         return F_pictauspacken(k.bild, k.puffer, k.laenge, k.dateityp, k.merker, true, k.datei, 0, k.modus, k.prozent,
                                k.fenster, k.abgebrochen, k.optionen);
     }},
    {6, "Macpaintauspacken",
     [](Leserkontext& k) -> Boolean {
         return Macpaintauspacken(k.bild, k.puffer, k.laenge, k.dateityp, k.modus, k.prozent);
     }},
    {7, "Tiff_auspacken",
     [](Leserkontext& k) -> Boolean {
         return Tiff_auspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.vorschau, k.maxbreite,
                               k.maxhoehe, k.seite, k.abgebrochen, k.optionen);
     }},
    {8, "Riffauspacken",
     [](Leserkontext& k) -> Boolean {
         return Riffauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.dateityp, k.modus, k.prozent);
     }},
    {10, "_8bimauspacken",
     [](Leserkontext& k) -> Boolean {
         return _8bimauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {11, "_8bpsauspacken",
     [](Leserkontext& k) -> Boolean {
         return _8bpsauspacken(k.bild, k.puffer, k.laenge, k.datei, k.dateityp, k.modus, k.prozent, k.seite,
                               k.abgebrochen, k.optionen);
     }},
    {12, "Jfifauspacken",
     [](Leserkontext& k) -> Boolean {
         return Jfifauspacken(k.bild, k.puffer, k.laenge, k.datei, k.dateityp, true, true, 0, k.modus, k.prozent,
                              k.vorschau, k.maxbreite, k.maxhoehe);
     }},
    {13, "Gifauspacken",
     [](Leserkontext& k) -> Boolean {
         return Gifauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.vorschau, k.maxbreite,
                             k.maxhoehe);
     }},
    {14, "F_pcxauspacken",
     [](Leserkontext& k) -> Boolean {
         return F_pcxauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {15, "F_imgauspacken",
     [](Leserkontext& k) -> Boolean {
         return F_imgauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {16, "Bmpauspacken",
     [](Leserkontext& k) -> Boolean {
         return Bmpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     }},
    {17, "Icoauspacken",
     [](Leserkontext& k) -> Boolean {
         return Icoauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.vorschau, k.seite);
     }},
    {18, "F_ibmpicauspacken",
     [](Leserkontext& k) -> Boolean {
         return F_ibmpicauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {19, "F_fliauspacken",
     [](Leserkontext& k) -> Boolean {
         return F_fliauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {20, "Tgaauspacken",
     [](Leserkontext& k) -> Boolean {
         return Tgaauspacken(k.bild, k.puffer, k.laenge, k.datei.name, k.modus, k.prozent);
     }},
    {21, "Mspauspacken",
     [](Leserkontext& k) -> Boolean {
         return Mspauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {22, "Pcpaintauspacken",
     [](Leserkontext& k) -> Boolean {
         return Pcpaintauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {23, "Colorixauspacken",
     [](Leserkontext& k) -> Boolean {
         return Colorixauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {24, "Shpauspacken",
     [](Leserkontext& k) -> Boolean {
         return Shpauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {25, "F_iffauspacken",
     [](Leserkontext& k) -> Boolean {
         return F_iffauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.abgebrochen);
     }},
    {26, "Wpgauspacken",
     [](Leserkontext& k) -> Boolean {
         return Wpgauspacken(k.bild, k.puffer, k.laenge, k.datei.name, k.modus, k.prozent, k.abgebrochen);
     }},
    {27, "Pbmpgmppmauspacken",
     [](Leserkontext& k) -> Boolean {
         return Pbmpgmppmauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {28, "Pbmpgmppmauspacken",
     [](Leserkontext& k) -> Boolean {
         return Pbmpgmppmauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {29, "Pbmpgmppmauspacken",
     [](Leserkontext& k) -> Boolean {
         return Pbmpgmppmauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {30, "Cgmauspacken",
     [](Leserkontext& k) -> Boolean {
         return Cgmauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     }},
    {31, "Sunauspacken",
     [](Leserkontext& k) -> Boolean {
         return Sunauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {32, "Rleauspacken",
     [](Leserkontext& k) -> Boolean {
         return Rleauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {33, "Xbmauspacken",
     [](Leserkontext& k) -> Boolean {
         return Xbmauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {34, "Pmauspacken",
     [](Leserkontext& k) -> Boolean {
         return Pmauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {35, "Xpmauspacken",
     [](Leserkontext& k) -> Boolean {
         return Xpmauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.dateiname);
     }},
    {36, "F_pacauspacken",
     [](Leserkontext& k) -> Boolean {
         return F_pacauspacken(k.bild, k.puffer, k.modus, k.prozent);
     }},
    {37, "F_degasauspacken",
     [](Leserkontext& k) -> Boolean {
         return F_degasauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {38, "Tinyauspacken",
     [](Leserkontext& k) -> Boolean {
         return Tinyauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {39, "F_neochromeauspacken",
     [](Leserkontext& k) -> Boolean {
         return F_neochromeauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {40, "F_picauspacken",
     [](Leserkontext& k) -> Boolean {
         return F_picauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {41, "F_spectrum512auspacken",
     [](Leserkontext& k) -> Boolean {
         return F_spectrum512auspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {42, "Gemauspacken",
     [](Leserkontext& k) -> Boolean {
         return Gemauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {43, "F_animatedneochromeauspacken",
     [](Leserkontext& k) -> Boolean {
         return F_animatedneochromeauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {44, "F_imagicauspacken",
     [](Leserkontext& k) -> Boolean {
         return F_imagicauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {45, "Imagelabauspacken",
     [](Leserkontext& k) -> Boolean {
         return Imagelabauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {46, "Hpglauspacken",
     [](Leserkontext& k) -> Boolean {
         return Hpglauspacken(k.bild, k.puffer, k.laenge, k.modus, k.dateiname, false, k.prozent, k.seite);
     }},
    {47, "Fitsauspacken",
     [](Leserkontext& k) -> Boolean {
         Str255 n = k.dateiname;
         return Fitsauspacken(k.bild, k.puffer, k.laenge, k.modus, n, false, k.prozent, k.abgebrochen, k.optionen);
     }},
    {48, "Sgiauspacken",
     [](Leserkontext& k) -> Boolean {
         return Sgiauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.abgebrochen);
     }},
    {49, "Dlauspacken",
     [](Leserkontext& k) -> Boolean {
         return Dlauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {50, "Xwdauspacken",
     [](Leserkontext& k) -> Boolean {
         return Xwdauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {51, "Wmfauspacken",
     [](Leserkontext& k) -> Boolean {
         return Wmfauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.vorschau, k.maxbreite,
                             k.maxhoehe, k.abgebrochen);
     }},
    {52, "Scitexauspacken",
     [](Leserkontext& k) -> Boolean {
         return Scitexauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {53, "Dcxauspacken",
     [](Leserkontext& k) -> Boolean {
         return Dcxauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.seite, k.abgebrochen);
     }},
    {54, "Kontronauspacken",
     [](Leserkontext& k) -> Boolean {
         return Kontronauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {55, "Lotuspicauspacken",
     [](Leserkontext& k) -> Boolean {
         return Lotuspicauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {56, "Drhaloauspacken",
     [](Leserkontext& k) -> Boolean {
         return Drhaloauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {57, "Grpauspacken",
     [](Leserkontext& k) -> Boolean {
         return Grpauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.dateiname, false);
     }},
    {58, "Vffauspacken",
     [](Leserkontext& k) -> Boolean {
         return Vffauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {59, "Appleiihiresauspacken",
     [](Leserkontext& k) -> Boolean {
         return Appleiihiresauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {60, "Appleiiauspacken",
     [](Leserkontext& k) -> Boolean {
         return Appleiiauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {61, "Amberauspacken",
     [](Leserkontext& k) -> Boolean {
         return Amberauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {62, "Trs80auspacken",
     [](Leserkontext& k) -> Boolean {
         return Trs80auspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {63, "Vgs8auspacken",
     [](Leserkontext& k) -> Boolean {
         return Vgs8auspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {65, "Qdvauspacken",
     [](Leserkontext& k) -> Boolean {
         return Qdvauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {66, "Clpauspacken",
     [](Leserkontext& k) -> Boolean {
         return Clpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.vorschau, k.maxbreite,
                             k.maxhoehe, k.abgebrochen);
     }},
    {67, "Iplabauspacken",
     [](Leserkontext& k) -> Boolean {
         return Iplabauspacken(k.bild, k.puffer, k.laenge, k.dateityp, k.modus, k.prozent, k.dateiname, k.vorschau,
                               k.optionen);
     }},
    {68, "Softimageauspacken",
     [](Leserkontext& k) -> Boolean {
         return Softimageauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {69, "Gatanauspacken",
     [](Leserkontext& k) -> Boolean {
         return Gatanauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen, k.vorschau, k.optionen);
     }},
    {70, "Cvgauspacken",
     [](Leserkontext& k) -> Boolean {
         return Cvgauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {71, "Msxauspacken",
     [](Leserkontext& k) -> Boolean {
         return Msxauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.abgebrochen);
     }},
    {72, "Pngauspacken",
     [](Leserkontext& k) -> Boolean {
         return Pngauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {73, "Artauspacken",
     [](Leserkontext& k) -> Boolean {
         return Artauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {74, "Psionauspacken",
     [](Leserkontext& k) -> Boolean {
         return Psionauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {75, "Rawauspacken",
     [](Leserkontext& k) -> Boolean {
         return Rawauspacken(k.bild, k.puffer, k.laenge, k.modus, false, k.dateiname, k.prozent, k.vorschau,
                             k.abgebrochen, k.optionen);
     }},
    {76, "Sixelauspacken",
     [](Leserkontext& k) -> Boolean {
         return Sixelauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {78, "Stxauspacken",
     [](Leserkontext& k) -> Boolean {
         return Stxauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {79, "Pixauspacken",
     [](Leserkontext& k) -> Boolean {
         return Pixauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.dateityp, k.modus, k.prozent);
     }},
    {80, "Magauspacken",
     [](Leserkontext& k) -> Boolean {
         return Magauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {81, "Vitronicauspacken",
     [](Leserkontext& k) -> Boolean {
         return Vitronicauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     }},
    {82, "Epsfauspacken",
     [](Leserkontext& k) -> Boolean {
         return Epsfauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {83, "Metosat5auspacken",
     [](Leserkontext& k) -> Boolean {
         return Metosat5auspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {84, "Qlauspacken",
     [](Leserkontext& k) -> Boolean {
         return Qlauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {85, "J6iauspacken",
     [](Leserkontext& k) -> Boolean {
         return J6iauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {86, "Vpbauspacken",
     [](Leserkontext& k) -> Boolean {
         return Vpbauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.abgebrochen);
     }},
    {87, "Asciiauspacken",
     [](Leserkontext& k) -> Boolean {
         return Asciiauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen, k.optionen);
     }},
    {88, "Esmauspacken",
     [](Leserkontext& k) -> Boolean {
         return Esmauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {89, "Camauspacken",
     [](Leserkontext& k) -> Boolean {
         return Camauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {90, "Bmpauspacken",
     [](Leserkontext& k) -> Boolean {
         return Bmpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     }},
    {91, "Voxelauspacken",
     [](Leserkontext& k) -> Boolean {
         return Voxelauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {92, "Nifauspacken",
     [](Leserkontext& k) -> Boolean {
         return Nifauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {93, "Timauspacken",
     [](Leserkontext& k) -> Boolean {
         return Timauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {94, "Afp_auspacken",
     [](Leserkontext& k) -> Boolean {
         return Afp_auspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.vorschau, k.maxbreite,
                              k.maxhoehe, k.seite, k.abgebrochen);
     }},
    {95, "Bldauspacken",
     [](Leserkontext& k) -> Boolean {
         return Bldauspacken(k.bild, k.puffer, k.laenge, k.dateiname, true, k.modus, k.prozent);
     }},
    {96, "Gfxauspacken",
     [](Leserkontext& k) -> Boolean {
         return Gfxauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {97, "Fax3_auspacken",
     [](Leserkontext& k) -> Boolean {
         return Fax3_auspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     }},
    {98, "Sfwauspacken",
     [](Leserkontext& k) -> Boolean {
         return Sfwauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.dateityp, k.modus, k.prozent);
     }},
    {99, "Symbionos_mbm_auspacken",
     [](Leserkontext& k) -> Boolean {
         return Symbionos_mbm_auspacken(k.bild, k.dateiname, k.puffer, k.laenge, k.modus, k.prozent, k.seite);
     }},
    {100, "Bioradauspacken",
     [](Leserkontext& k) -> Boolean {
         return Bioradauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent, k.vorschau);
     }},
    {101, "Tiff_auspacken",
     [](Leserkontext& k) -> Boolean {
         return Tiff_auspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.vorschau, k.maxbreite,
                               k.maxhoehe, k.seite, k.abgebrochen, k.optionen);
     }},
    {102, "Qntauspacken",
     [](Leserkontext& k) -> Boolean {
         return Qntauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.abgebrochen);
     }},
    {103, "Dicomauspacken",
     [](Leserkontext& k) -> Boolean {
         return Dicomauspacken(k.bild, k.puffer, k.laenge, false, k.dateiname, k.modus, k.prozent, k.datei,
                               k.abgebrochen, k.optionen);
     }},
    {104, "Dcrawauspacken",
     [](Leserkontext& k) -> Boolean {
         return Dcrawauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.vorschau, k.maxbreite,
                               k.maxhoehe, k.abgebrochen);
     }},
    {105, "Faxstf_auspacken",
     [](Leserkontext& k) -> Boolean {
         return Faxstf_auspacken(k.bild, k.puffer, k.laenge, k.datei, k.dateityp, k.modus, k.prozent, k.seite);
     }},
    {106, "Calsauspacken",
     [](Leserkontext& k) -> Boolean {
         return Calsauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {107, "Sketchauspacken",
     [](Leserkontext& k) -> Boolean {
         return Sketchauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {108, "Mitquicktimeauspacken",
     [](Leserkontext& k) -> Boolean {
         return Mitquicktimeauspacken(k.bild, k.puffer, k.laenge, k.datei, k.dateityp, false, k.modus, k.prozent);
     }},
    {109, "Electricimageauspacken",
     [](Leserkontext& k) -> Boolean {
         return Electricimageauspacken(k.bild, k.puffer, k.laenge, false, k.dateityp, k.modus, k.prozent);
     }},
    {111, "Xfaceauspacken",
     [](Leserkontext& k) -> Boolean {
         Str255 n = k.dateiname;
         return Xfaceauspacken(k.bild, k.puffer, k.laenge, false, n, k.modus, k.prozent);
     }},
    {112, "Dj1000auspacken",
     [](Leserkontext& k) -> Boolean {
         return Dj1000auspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     }},
    {113, "Nasametafileauspacken",
     [](Leserkontext& k) -> Boolean {
         Str255 n = k.dateiname;
         return Nasametafileauspacken(k.bild, k.puffer, k.laenge, n, false, k.modus, k.prozent, k.vorschau,
                                      k.abgebrochen);
     }},
    {114, "Acornspriteauspacken",
     [](Leserkontext& k) -> Boolean {
         Str255 n = k.dateiname;
         return Acornspriteauspacken(k.bild, k.puffer, k.laenge, n, k.modus, k.prozent, k.seite);
     }},
    {115, "Bufauspacken",
     [](Leserkontext& k) -> Boolean {
         return Bufauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     }},
    {116, "Mitquicktimeauspacken",
     [](Leserkontext& k) -> Boolean {
         return Mitquicktimeauspacken(k.bild, k.puffer, k.laenge, k.datei, k.dateityp, false, k.modus, k.prozent);
     }},
    {117, "Oncorauspacken",
     [](Leserkontext& k) -> Boolean {
         return Oncorauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {118, "Fireviewerpdbauspacken",
     [](Leserkontext& k) -> Boolean {
         return Fireviewerpdbauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {119, "Mayaauspacken",
     [](Leserkontext& k) -> Boolean {
         return Mayaauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {120, "Punktdauspacken",
     [](Leserkontext& k) -> Boolean {
         Str255 n = k.dateiname;
         return Punktdauspacken(k.bild, k.puffer, k.laenge, n, k.modus, k.prozent);
     }},
    {121, "Iss_auspacken",
     [](Leserkontext& k) -> Boolean {
         return Iss_auspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {122, "Rlaauspacken",
     [](Leserkontext& k) -> Boolean {
         return Rlaauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {123, "Vbmauspacken",
     [](Leserkontext& k) -> Boolean {
         return Vbmauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {124, "Hpiauspacken",
     [](Leserkontext& k) -> Boolean {
         return Hpiauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {125, "Celauspacken",
     [](Leserkontext& k) -> Boolean {
         return Celauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {126, "Wbmpauspacken",
     [](Leserkontext& k) -> Boolean {
         return Wbmpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     }},
    {127, "Pgc_pgf_auspacken",
     [](Leserkontext& k) -> Boolean {
         return Pgc_pgf_auspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {128, "Handyauspacken",
     [](Leserkontext& k) -> Boolean {
         return Handyauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {129, "Handyauspacken",
     [](Leserkontext& k) -> Boolean {
         return Handyauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {130, "Pdsauspacken",
     [](Leserkontext& k) -> Boolean {
         return Pdsauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent) ||
                Imqauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {131, "Gifauspacken",
     [](Leserkontext& k) -> Boolean {
         return Gifauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.vorschau, k.maxbreite,
                             k.maxhoehe);
     }},
    {132, "Dpxauspacken",
     [](Leserkontext& k) -> Boolean {
         return Dpxauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {133, "Doodleauspacken",
     [](Leserkontext& k) -> Boolean {
         return Doodleauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     }},
    {134, "Doodleauspacken",
     [](Leserkontext& k) -> Boolean {
         return Doodleauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     }},
    {135, "Tclauspacken",
     [](Leserkontext& k) -> Boolean {
         return Tclauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.vorschau, k.abgebrochen);
     }},
    {137, "Bmpauspacken",
     [](Leserkontext& k) -> Boolean {
         return Bmpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent) ||
                Mitquicktimeauspacken(k.bild, k.puffer, k.laenge, k.datei, k.dateityp, false, k.modus, k.prozent);
     }},
    {138, "Anpaauspacken",
     [](Leserkontext& k) -> Boolean {
         return Anpaauspacken(k.bild, k.puffer, k.laenge, false, k.dateityp, k.dateiname, false, k.modus, k.prozent,
                              k.datei);
     }},
    {139, "Fujiauspacken",
     [](Leserkontext& k) -> Boolean {
         return Fujiauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {140, "Fujiimgauspacken",
     [](Leserkontext& k) -> Boolean {
         return Fujiimgauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {141, "Lwfauspacken",
     [](Leserkontext& k) -> Boolean {
         return Lwfauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {142, "Snxauspacken",
     [](Leserkontext& k) -> Boolean {
         return Snxauspacken(k.bild, k.puffer, k.laenge, k.datei, true, true, k.modus, Str255("SNX"), k.prozent);
     }},
    {143, "Cvpauspacken",
     [](Leserkontext& k) -> Boolean {
         return Cvpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {144, "Icoauspacken",
     [](Leserkontext& k) -> Boolean {
         return Icoauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.vorschau, k.seite);
     }},
    {145, "Z32auspacken",
     [](Leserkontext& k) -> Boolean {
         return Z32auspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {146, "Tealpaintpdbauspacken",
     [](Leserkontext& k) -> Boolean {
         return Tealpaintpdbauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.datei, k.seite);
     }},
    {147, "Screenshothackpdbauspacken",
     [](Leserkontext& k) -> Boolean {
         return Screenshothackpdbauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.seite);
     }},
    {148, "Faxexpressauspacken",
     [](Leserkontext& k) -> Boolean {
         return Faxexpressauspacken(k.bild, k.puffer, k.laenge, k.datei, k.dateityp, k.modus, k.prozent, k.seite);
     }},
    {149, "Dcrawauspacken",
     [](Leserkontext& k) -> Boolean {
         return Dcrawauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.vorschau, k.maxbreite,
                               k.maxhoehe, k.abgebrochen);
     }},
    {150, "Fireviewerpdbauspacken",
     [](Leserkontext& k) -> Boolean {
         return Fireviewerpdbauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {151, "Wbinauspacken",
     [](Leserkontext& k) -> Boolean {
         return Wbinauspacken(k.bild, k.puffer, k.laenge, k.dateityp, k.modus, k.prozent, k.vorschau, k.optionen);
     }},
    {152, "Ldfauspacken",
     [](Leserkontext& k) -> Boolean {
         return Ldfauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {153, "Pspauspacken",
     [](Leserkontext& k) -> Boolean {
         return Pspauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.abgebrochen);
     }},
    {154, "Monkeylogocardpdbauspacken",
     [](Leserkontext& k) -> Boolean {
         return Monkeylogocardpdbauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {155, "Monkeylogocardpdbauspacken",
     [](Leserkontext& k) -> Boolean {
         return Monkeylogocardpdbauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {156, "Drawitpdbauspacken",
     [](Leserkontext& k) -> Boolean {
         return Drawitpdbauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.seite);
     }},
    {157, "Anpaauspacken",
     [](Leserkontext& k) -> Boolean {
         return Anpaauspacken(k.bild, k.puffer, k.laenge, false, k.dateityp, k.dateiname, false, k.modus, k.prozent,
                              k.datei);
     }},
    {158, "Deltavisionauspacken",
     [](Leserkontext& k) -> Boolean {
         return Deltavisionauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.seite,
                                     k.abgebrochen, k.optionen);
     }},
    {159, "Tbcplusauspacken",
     [](Leserkontext& k) -> Boolean {
         return Tbcplusauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {160, "Csourceauspacken",
     [](Leserkontext& k) -> Boolean {
         return Csourceauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {161, "Logoauspacken",
     [](Leserkontext& k) -> Boolean {
         return Logoauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     }},
    {162, "Pgpfauspacken",
     [](Leserkontext& k) -> Boolean {
         return Pgpfauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.seite);
     }},
    {163, "Yuvauspacken",
     [](Leserkontext& k) -> Boolean {
         return Yuvauspacken(k.bild, k.puffer, k.laenge, k.modus, k.dateiname, k.prozent, k.abgebrochen, k.optionen);
     }},
    {164, "Jpeg2000auspacken",
     [](Leserkontext& k) -> Boolean {
         return Jpeg2000auspacken(k.bild, k.puffer, k.laenge, k.datei, true, true, true, k.modus, k.prozent);
     }},
    {165, "Sff_auspacken",
     [](Leserkontext& k) -> Boolean {
         return Sff_auspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.seite);
     }},
    {166, "Dcrawauspacken",
     [](Leserkontext& k) -> Boolean {
         return Dcrawauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.vorschau, k.maxbreite,
                               k.maxhoehe, k.abgebrochen);
     }},
    {167, "Graypaintpdbauspacken",
     [](Leserkontext& k) -> Boolean {
         return Graypaintpdbauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.seite);
     }},
    {168, "B3dauspacken",
     [](Leserkontext& k) -> Boolean {
         return B3dauspacken(k.bild, k.datei, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {169, "C4_auspacken",
     [](Leserkontext& k) -> Boolean {
         return C4_auspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.seite);
     }},
    {170, "Imauspacken",
     [](Leserkontext& k) -> Boolean {
         return Imauspacken(k.bild, k.puffer, k.laenge, k.modus, k.dateiname, k.prozent);
     }},
    {171, "Macdrawauspacken",
     [](Leserkontext& k) -> Boolean {
         return Macdrawauspacken(k.bild, k.puffer, k.laenge, k.dateityp, k.modus, k.prozent);
     }},
    {172, "Pdfauspacken",
     [](Leserkontext& k) -> Boolean {
         return Pdfauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.seite, k.abgebrochen);
     }},
    {173, "Dcrawauspacken",
     [](Leserkontext& k) -> Boolean {
         return Dcrawauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.vorschau, k.maxbreite,
                               k.maxhoehe, k.abgebrochen);
     }},
    {174, "Otaauspacken",
     [](Leserkontext& k) -> Boolean {
         return Otaauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {175, "Dcrawauspacken",
     [](Leserkontext& k) -> Boolean {
         return Dcrawauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.vorschau, k.maxbreite,
                               k.maxhoehe, k.abgebrochen);
     }},
    {176, "Irisauspacken",
     [](Leserkontext& k) -> Boolean {
         return Irisauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {177, "Dcrawauspacken",
     [](Leserkontext& k) -> Boolean {
         return Dcrawauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.vorschau, k.maxbreite,
                               k.maxhoehe, k.abgebrochen);
     }},
    {178, "Mdcauspacken",
     [](Leserkontext& k) -> Boolean {
         return Mdcauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {179, "Wbzauspacken",
     [](Leserkontext& k) -> Boolean {
         return Wbzauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.dateityp, k.modus, k.prozent, k.seite);
     }},
    {180, "Ecwauspacken",
     [](Leserkontext& k) -> Boolean {
         return Ecwauspacken(k.bild, k.datei, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {181, "Mrcauspacken",
     [](Leserkontext& k) -> Boolean {
         return Mrcauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {182, "Dcrawauspacken",
     [](Leserkontext& k) -> Boolean {
         return Dcrawauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.vorschau, k.maxbreite,
                               k.maxhoehe, k.abgebrochen);
     }},
    {183, "Hdrauspacken",
     [](Leserkontext& k) -> Boolean {
         return Hdrauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {184, "Palmnativeimageauspacken",
     [](Leserkontext& k) -> Boolean {
         return Palmnativeimageauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {185, "Ddsauspacken",
     [](Leserkontext& k) -> Boolean {
         return Ddsauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {186, "Pctauspacken",
     [](Leserkontext& k) -> Boolean {
         return Pctauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {187, "Viapvlibauspacken",
     [](Leserkontext& k) -> Boolean {
         return Viapvlibauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.datei, k.optionen);
     }},
    {188, "Figauspacken",
     [](Leserkontext& k) -> Boolean {
         return Figauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {189, "Viapvlibauspacken",
     [](Leserkontext& k) -> Boolean {
         return Viapvlibauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.datei, k.optionen);
     }},
    {190, "Xcfauspacken",
     [](Leserkontext& k) -> Boolean {
         return Xcfauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {191, "Mhtauspacken",
     [](Leserkontext& k) -> Boolean {
         return Mhtauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.seite);
     }},
    {192, "Aniauspacken",
     [](Leserkontext& k) -> Boolean {
         return Aniauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.seite);
     }},
    {193, "Svgauspacken",
     [](Leserkontext& k) -> Boolean {
         return Svgauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {194, "Winfaxauspacken",
     [](Leserkontext& k) -> Boolean {
         return Winfaxauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.seite);
     }},
    {195, "Pwpauspacken",
     [](Leserkontext& k) -> Boolean {
         return Pwpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.dateityp, k.modus, k.prozent, k.seite);
     }},
    {196, "Hgtauspacken",
     [](Leserkontext& k) -> Boolean {
         Str255 n = k.dateiname;
         return Hgtauspacken(k.bild, k.puffer, k.laenge, k.modus, n, k.prozent, k.vorschau, k.abgebrochen, k.optionen);
     }},
    {197, "Psfauspacken",
     [](Leserkontext& k) -> Boolean {
         return Psfauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.seite);
     }},
    {198, "Kapauspacken",
     [](Leserkontext& k) -> Boolean {
         return Kapauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {199, "Analyzeauspacken",
     [](Leserkontext& k) -> Boolean {
         return Analyzeauspacken(k.bild, k.puffer, k.laenge, OSType(1), k.datei, k.modus, k.prozent, k.vorschau);
     }},
    {200, "Facesaverauspacken",
     [](Leserkontext& k) -> Boolean {
         return Facesaverauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {201, "Paperportauspacken",
     [](Leserkontext& k) -> Boolean {
         return Paperportauspacken(k.bild, k.laenge, k.datei, k.dateityp, k.modus, k.prozent, k.seite);
     }},
    {202, "Bmpauspacken",
     [](Leserkontext& k) -> Boolean {
         return Bmpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     }},
    {203, "Lcd5auspacken",
     [](Leserkontext& k) -> Boolean {
         return Lcd5auspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {204, "Ithmbauspacken",
     [](Leserkontext& k) -> Boolean {
         return Ithmbauspacken(k.bild, k.puffer, k.laenge, k.datei);
     }},
    {205, "Blpauspacken",
     [](Leserkontext& k) -> Boolean {
         return Blpauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {206, "Wmpauspacken",
     [](Leserkontext& k) -> Boolean {
         return Wmpauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {207, "Sinclairauspacken",
     [](Leserkontext& k) -> Boolean {
         return Sinclairauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.datei, k.seite);
     }},
    {208, "Artrageauspacken",
     [](Leserkontext& k) -> Boolean {
         return Artrageauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.datei);
     }},
    {209, "Ibl_qtl_auspacken",
     [](Leserkontext& k) -> Boolean {
         return Ibl_qtl_auspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {211, "Pamauspacken",
     [](Leserkontext& k) -> Boolean {
         return Pamauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {212, "Pfmauspacken",
     [](Leserkontext& k) -> Boolean {
         return Pfmauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
};

}  // namespace

std::span<Ladecodeeintrag> Ladecodetabelle() { return g_ladecodetabelle; }

}  // namespace pv::fileio::detail

Leseraufruf Leserfuerladecode(SInt16 ladecode) {
    if (ladecode < kErsterladecode || ladecode > kLetzterladecode) return nullptr;
    const auto tabelle = pv::fileio::detail::Ladecodetabelle();
    const auto eintrag =
        std::find_if(tabelle.begin(), tabelle.end(), [ladecode](const auto& e) { return e.ladecode == ladecode; });
    return eintrag == tabelle.end() ? nullptr : eintrag->aufruf;
}

namespace {

constexpr OSType kAnwendungssignatur = FourCC("PXVN");
constexpr SInt16 kMeldungeigenesplugin = 74;  // list 400: the application's own plug-in file
// Load codes handled before the readers: images in the resource fork, PICT
// resources and storyboards.
constexpr SInt16 kLadecodesresourcebild[] = {4, 5, 64};
constexpr SInt16 kLadecodepictresourcen = 136;
constexpr SInt16 kLadecodestoryboard = 110;

bool Istfilterplugin(OSType typ) {
    return typ == FourCC("8BAM") || typ == FourCC("8BIF") || typ == FourCC("8BFM") || typ == FourCC("8BEM");
}

// Closes the progress display and frees the buffer; nothing for what is
// already gone (a reader may have freed the buffer through its variable).
void Aufraeumen(Ladelauf& lauf) {
    Infodialogloeschen(lauf.prozent);
    PrvDisposePtr(&lauf.puffer);
}

// Builds the context the reader calls draw their arguments from.
Leserkontext Kontext(Ladelauf& lauf, bool& abgebrochen) {
    return Leserkontext{.bild = lauf.bild,
                        .puffer = lauf.puffer,
                        .laenge = lauf.laenge,
                        .datei = lauf.auswahl.datei,
                        .dateiname = lauf.dateiname,
                        .dateityp = lauf.dateityp,
                        .modus = lauf.modus,
                        .prozent = lauf.prozent,
                        .vorschau = lauf.vorschau,
                        .maxbreite = lauf.vorschaubreite,
                        .maxhoehe = lauf.vorschauhoehe,
                        .seite = lauf.seite,
                        .fenster = lauf.fenster,
                        .optionen = lauf.optionen,
                        .abgebrochen = abgebrochen,
                        .merker = lauf.merker,
                        .typbehalten = lauf.typbehalten};
}

// The paths that end before a reader. Each returns true when it decided the
// open (lauf.ok and Ladeerror are then settled).
bool Eigenedateien(Ladelauf& lauf) {
    if (lauf.finderinfo.fdCreator != kAnwendungssignatur) return false;
    if (lauf.dateityp == FourCC("pref")) {
        // The application's own settings file: refused without a word.
        lauf.abgebrochen = true;
        return true;
    }
    if (lauf.dateityp == FourCC("PLUG")) {
        ALRTOK(kMeldungeigenesplugin, Str255(), Str255(), lauf.modus);
        return true;
    }
    return false;
}

bool Filterplugin(Ladelauf& lauf) {
    if (!Istfilterplugin(lauf.dateityp)) return false;
    lauf.abgebrochen = true;
    Infodialogloeschen(lauf.prozent);
    if (lauf.modus == 0) Pluginuebernehmen(lauf.dateiname, lauf.auswahl.datei);
    return true;
}

// Photo CD: the kit's reader makes its own window. When it refuses the file
// without a cancel, the file is read into memory and goes on like any other.
bool Photocd(Ladelauf& lauf) {
    if (!lauf.photocd) return false;
    lauf.ok = Pcdauspacken(lauf.bild, lauf.laenge, lauf.auswahl.datei, lauf.modus, lauf.fenster, lauf.vorschau,
                           lauf.abgebrochen, lauf.optionen);
    if (lauf.ok || lauf.abgebrochen) {
        Ladeerror = !lauf.ok;
        return true;
    }
    PrvDisposePtr(&lauf.puffer);
    const OSErr fehler =
        Dateieinlesen(lauf.auswahl.datei, lauf.puffer, lauf.laenge, lauf.modus, true, lauf.prozent);
    if (fehler != noErr) {
        Systemalrtausfuehren(fehler, lauf.dateiname, lauf.modus);
        Ladeerror = true;
        return true;
    }
    return false;
}

bool Film(Ladelauf& lauf) {
    if (!Istquicktimedatei(lauf.dateityp, lauf.dateiname, lauf.auswahl.datei.vRefNum, lauf.auswahl.datei.parID))
        return false;
    const bool geladen =
        Quicktimeladen(lauf.bild, lauf.auswahl.datei, lauf.modus, 0, lauf.fenster, lauf.abgebrochen);
    if (!geladen && !lauf.abgebrochen) return false;  // the graphics importer may still read it
    lauf.ok = geladen && !lauf.abgebrochen;
    lauf.dokumentgemacht = true;
    Ladeerror = !lauf.ok;
    return true;
}

bool Resourcebilder(Ladelauf& lauf) {
    const bool ladecode = std::find(std::begin(kLadecodesresourcebild), std::end(kLadecodesresourcebild),
                                    lauf.ladecode) != std::end(kLadecodesresourcebild);
    if (lauf.dateityp != FourCC("SCRN") && !ladecode && !Resourcebild) return false;
    lauf.ok = Resourceoeffnen(lauf.bild, lauf.auswahl.datei, lauf.dateityp, lauf.modus, lauf.fenster, lauf.seite,
                              lauf.abgebrochen);
    Ladeerror = !lauf.ok;
    return true;
}

bool Pictresourcen(Ladelauf& lauf) {
    if (lauf.ladecode != kLadecodepictresourcen) return false;
    lauf.ok = Pictausresourceoeffnen(lauf.bild, lauf.auswahl.datei, lauf.modus, lauf.fenster, lauf.abgebrochen);
    Ladeerror = !lauf.ok;
    return true;
}

// Layouts and storyboards open their own windows; Ladeerror stays set, as no
// image record was filled.
bool Layout(Ladelauf& lauf) {
    if (!Layoutdatei) return false;
    Infodialogloeschen(lauf.prozent);
    if (lauf.modus == 0) {
        Layoutladen(lauf.auswahl.datei);
        lauf.ok = true;
    }
    return true;
}

bool Storyboard(Ladelauf& lauf) {
    if (lauf.ladecode != kLadecodestoryboard && lauf.dateityp != FourCC("STRY") && lauf.endung != "STORYBOARD")
        return false;
    Infodialogloeschen(lauf.prozent);
    lauf.ok = Storyboardladen(lauf.auswahl.datei, lauf.modus, lauf.abgebrochen);
    return true;
}

// A file that is not in memory (memory was short, or a movie the movie opener
// refused) is read by the file-based JPEG 2000 codec or the QuickTime
// importer from the file itself.
bool Nichtimspeicher(Ladelauf& lauf) {
    if (lauf.puffer) return false;
    if (lauf.endung == "JP2") {
        lauf.ok = Jpeg2000auspacken(lauf.bild, nullptr, lauf.laenge, lauf.auswahl.datei, true, true, true,
                                    lauf.modus, lauf.prozent);
    } else {
        lauf.ok = Mitquicktimeauspacken(lauf.bild, nullptr, lauf.laenge, lauf.auswahl.datei, lauf.dateityp, false,
                                        lauf.modus, lauf.prozent);
    }
    Infodialogloeschen(lauf.prozent);
    // An image was read: unlike the special openers, this path leaves the
    // error flag as every reader path does.
    Ladeerror = !lauf.ok;
    if (lauf.ok) lauf.abschluss = Ladeabschluss::kurz;
    return true;
}

// The reader of the format index: the trial by content for index 1, else the
// reader of the load code (none for index 2 and below).
void Leseraufrufen(Ladelauf& lauf) {
    if (lauf.formatindex == 1) {
        // The trial keeps its own cancelled flag: a stop inside it does not
        // suppress the raw-import question.
        lauf.ok = Formatdurchprobieren(lauf.bild, lauf.puffer, lauf.laenge, lauf.auswahl.datei, lauf.dateityp,
                                       lauf.merker, lauf.modus, lauf.prozent, lauf.typbehalten, lauf.vorschau,
                                       lauf.vorschaubreite, lauf.vorschauhoehe, lauf.seite, lauf.fenster,
                                       lauf.optionen);
        return;
    }
    if (const Leseraufruf aufruf = Leserfuerladecode(lauf.ladecode)) {
        Leserkontext k = Kontext(lauf, lauf.abgebrochen);
        lauf.ok = aufruf(k);
    }
}

// When no reader took the file in an interactive open, the user may have its
// data read as raw samples.
void Rohdatenanbieten(Ladelauf& lauf) {
    if (lauf.ok || lauf.abgebrochen || !lauf.rawanbieten || lauf.modus != 0) return;
    if (!Unbekanntesformat(lauf.dateiname, lauf.puffer, lauf.laenge)) return;
    if (lauf.optionen) lauf.optionen->Rohdatenbeantwortet = 0;
    lauf.ok = Rawauspacken(lauf.bild, lauf.puffer, lauf.laenge, lauf.modus, false, lauf.dateiname, lauf.prozent,
                           lauf.vorschau, lauf.abgebrochen, lauf.optionen);
}

}  // namespace

void Leserwaehlen(Ladelauf& lauf) {
    lauf.ok = false;
    lauf.abschluss = Ladeabschluss::keiner;
    const bool entschieden = Eigenedateien(lauf) || Filterplugin(lauf) || Photocd(lauf) || Film(lauf) ||
                             Resourcebilder(lauf) || Pictresourcen(lauf) || Layout(lauf) || Storyboard(lauf) ||
                             Nichtimspeicher(lauf);
    if (!entschieden) {
        Leseraufrufen(lauf);
        Rohdatenanbieten(lauf);
        Ladeerror = !lauf.ok;
        if (lauf.ok) lauf.abschluss = Ladeabschluss::voll;
    }
    Aufraeumen(lauf);
}
