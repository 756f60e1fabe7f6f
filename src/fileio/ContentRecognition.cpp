#include "fileio/ContentRecognition.h"

#include "browser/IconReaderStandIns.h"
#include "fileio/FormatDecision.h"
#include "formats/core/CoreReaders.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster2/Raster2Readers.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "formats/vector/VectorReaders.h"
#include "foundation/FoundationReaderStandIns.h"
#include "metadata/MetadataReaderStandIns.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"

namespace pv::fileio::detail {
namespace {

using B = Probebedingung;

// The trial order. Readers that tell a trial from a call through a load code
// by an argument get the trial value here; the others get the arguments of
// their load-code call.
Probeeintrag g_probetabelle[kProbeanzahl] = {
    {"Aolartauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Aolartauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus);
     }},
    {"Pbb_pba_auspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Pbb_pba_auspacken(k.bild, k.puffer, k.laenge, k.datei, k.dateityp, k.modus, k.prozent, k.vorschau,
                                  k.seite);
     }},
    {"Pngauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Pngauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Photolineauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Photolineauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     }},
    {"Psfauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Psfauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.seite);
     }},
    {"Mrsidauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Mrsidauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.vorschau, k.maxbreite,
                               k.maxhoehe, k.abgebrochen);
     }},
    {"Winfaxauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Winfaxauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.seite);
     }},
    {"Gifauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Gifauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.vorschau, k.maxbreite,
                             k.maxhoehe);
     }},
    {"Fax3_auspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Fax3_auspacken(k.bild, k.puffer, k.laenge, k.dateiname, true, k.modus, k.prozent);
     }},
    {"Ldfauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Ldfauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Dntauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Dntauspacken(k.bild, k.puffer, k.laenge, k.modus);
     }},
    {"Ibl_qtl_auspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Ibl_qtl_auspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Sinclairauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Sinclairauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.datei, k.seite);
     }},
    {"Nasaimgauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Nasaimgauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Artrageauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Artrageauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.datei);
     }},
    {"Ps_raw_auspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Ps_raw_auspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.datei);
     }},
    {"Ithmbauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Ithmbauspacken(k.bild, k.puffer, k.laenge, k.datei);
     }},
    {"Blpauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Blpauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Poi_auspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Poi_auspacken(k.bild, k.puffer, k.laenge);
     }},
    {"Bspauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Bspauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus);
     }},
    {"Dcrawauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Dcrawauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.vorschau, k.maxbreite,
                               k.maxhoehe, k.abgebrochen);
     }},
    {"Ddsauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Ddsauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Aceauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Aceauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Analyzeauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Analyzeauspacken(k.bild, k.puffer, k.laenge, OSType(1), k.datei, k.modus, k.prozent, k.vorschau);
     }},
    {"Hdrauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Hdrauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Exrauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Exrauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Pdsauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Pdsauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Wmpauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Wmpauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Tiff_auspacken", B::nichtbeikdc,
     [](Leserkontext& k) -> Boolean {
         return Tiff_auspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.vorschau, k.maxbreite,
                               k.maxhoehe, k.seite, k.abgebrochen, k.optionen);
     }},
    {"_8bpsauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return _8bpsauspacken(k.bild, k.puffer, k.laenge, k.datei, k.dateityp, k.modus, k.prozent, k.seite,
                               k.abgebrochen, k.optionen);
     }},
    {"Skpauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Skpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Acornspriteauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         Str255 n = k.dateiname;
         return Acornspriteauspacken(k.bild, k.puffer, k.laenge, n, k.modus, k.prozent, k.seite);
     }},
    {"Bioradauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Bioradauspacken(k.bild, k.puffer, k.laenge, k.dateiname, true, k.modus, k.prozent, k.vorschau);
     }},
    {"Wmfauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Wmfauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.vorschau, k.maxbreite,
                             k.maxhoehe, k.abgebrochen);
     }},
    {"Softimageauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Softimageauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Symbionos_mbm_auspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Symbionos_mbm_auspacken(k.bild, k.dateiname, k.puffer, k.laenge, k.modus, k.prozent, k.seite);
     }},
    {"Figauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Figauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {"F_pictauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return F_pictauspacken(k.bild, k.puffer, k.laenge, k.dateityp, k.merker, true, k.datei, 0, k.modus, k.prozent,
                                k.fenster, k.abgebrochen, k.optionen);
     }},
    {"Paperportauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Paperportauspacken(k.bild, k.laenge, k.datei, k.dateityp, k.modus, k.prozent, k.seite);
     }},
    {"Pptauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Pptauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.modus, k.seite, k.prozent);
     }},
    {"Fujiauspacken_raw", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Fujiauspacken_raw(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Jfifauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Jfifauspacken(k.bild, k.puffer, k.laenge, k.datei, k.dateityp, true, true, 0, k.modus, k.prozent,
                              k.vorschau, k.maxbreite, k.maxhoehe);
     }},
    {"Xcfauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Xcfauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Djvuauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Djvuauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.vorschau, k.abgebrochen,
                              k.seite);
     }},
    {"Svgauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Svgauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Jpeg2000auspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Jpeg2000auspacken(k.bild, k.puffer, k.laenge, k.datei, true, true, true, k.modus, k.prozent);
     }},
    {"Yuvauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Yuvauspacken(k.bild, k.puffer, k.laenge, k.modus, k.dateiname, k.prozent, k.abgebrochen, k.optionen);
     }},
    {"Tgaauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Tgaauspacken(k.bild, k.puffer, k.laenge, k.datei.name, k.modus, k.prozent);
     }},
    {"Mdcauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Mdcauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"C4_auspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return C4_auspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.seite);
     }},
    {"Lwfauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Lwfauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Wbzauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Wbzauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.dateityp, k.modus, k.prozent, k.seite);
     }},
    {"Sgiauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Sgiauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Mrcauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Mrcauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Vbmauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Vbmauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Mhtauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Mhtauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.seite);
     }},
    {"Pdn3auspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Pdn3auspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Bmpauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Bmpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     }},
    {"Lcd5auspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Lcd5auspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Hgtauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         Str255 n = k.dateiname;
         return Hgtauspacken(k.bild, k.puffer, k.laenge, k.modus, n, k.prozent, k.vorschau, k.abgebrochen, k.optionen);
     }},
    {"Pdfauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Pdfauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.seite, k.abgebrochen);
     }},
    {"Imauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Imauspacken(k.bild, k.puffer, k.laenge, k.modus, k.dateiname, k.prozent);
     }},
    {"Pspauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Pspauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Bayoauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Bayoauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Dpxauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Dpxauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Df3auspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Df3auspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Palmnativeimageauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Palmnativeimageauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Fireviewerpdbauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Fireviewerpdbauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Icnsauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Icnsauspacken(k.bild, k.puffer, k.laenge, true);
     }},
    {"Pgpfauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Pgpfauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.seite);
     }},
    {"Zviauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Zviauspacken(k.bild, k.puffer, k.laenge, k.dateiname);
     }},
    {"Otaauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Otaauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Tealpaintpdbauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Tealpaintpdbauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.datei, k.seite);
     }},
    {"Graypaintpdbauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Graypaintpdbauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.seite);
     }},
    {"Drawitpdbauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Drawitpdbauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.seite);
     }},
    {"Monkeylogocardpdbauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Monkeylogocardpdbauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Screenshothackpdbauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Screenshothackpdbauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.seite);
     }},
    {"Jpegpdbauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Jpegpdbauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"F_iffauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return F_iffauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Mayaauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Mayaauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"F_fliauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return F_fliauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Electricimageauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Electricimageauspacken(k.bild, k.puffer, k.laenge, true, k.dateityp, k.modus, k.prozent);
     }},
    {"Pic_411_auspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Pic_411_auspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Nasametafileauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         Str255 n = k.dateiname;
         return Nasametafileauspacken(k.bild, k.puffer, k.laenge, n, true, k.modus, k.prozent, k.vorschau,
                                      k.abgebrochen);
     }},
    {"F_pacauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return F_pacauspacken(k.bild, k.puffer, k.modus, k.prozent);
     }},
    {"F_imagicauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return F_imagicauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Rlaauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Rlaauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Hpiauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Hpiauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Snxauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Snxauspacken(k.bild, k.puffer, k.laenge, k.datei, true, true, k.modus, Str255("SNX"), k.prozent);
     }},
    {"Riffauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Riffauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.dateityp, k.modus, k.prozent);
     }},
    {"Wbinauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Wbinauspacken(k.bild, k.puffer, k.laenge, k.dateityp, k.modus, k.prozent, k.vorschau, k.optionen);
     }},
    {"Fpfauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Fpfauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, false, k.optionen);
     }},
    {"Deltavisionauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Deltavisionauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.seite,
                                     k.abgebrochen, k.optionen);
     }},
    {"Tbcplusauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Tbcplusauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Pgc_pgf_auspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Pgc_pgf_auspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Sff_auspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Sff_auspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.seite);
     }},
    {"Pctauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Pctauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Imagelabauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Imagelabauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Kontronauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Kontronauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Sunauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Sunauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Iss_auspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Iss_auspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Celauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Celauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Gemauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Gemauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Cvgauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Cvgauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Wpgauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Wpgauspacken(k.bild, k.puffer, k.laenge, k.datei.name, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Mspauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Mspauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"B3dauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return B3dauspacken(k.bild, k.datei, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Ecwauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Ecwauspacken(k.bild, k.datei, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Sketchauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Sketchauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Qdvauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Qdvauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Rleauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Rleauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Imqauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Imqauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Calsauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Calsauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Pmauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Pmauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Epsfauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Epsfauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Prnauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Prnauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Cgmauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Cgmauspacken(k.bild, k.puffer, k.laenge, k.dateiname, true, k.modus, k.prozent);
     }},
    {"Csourceauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Csourceauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Xpmauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Xpmauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.dateiname);
     }},
    {"Xbmauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Xbmauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"T2bauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return T2bauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Shpauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Shpauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"F_animatedneochromeauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return F_animatedneochromeauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"F_degasauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return F_degasauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"F_pcxauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return F_pcxauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Magauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Magauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"J6iauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return J6iauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Clpauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Clpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.vorschau, k.maxbreite,
                             k.maxhoehe, k.abgebrochen);
     }},
    {"F_spectrum512auspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return F_spectrum512auspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Tinyauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Tinyauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Esmauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Esmauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Handyauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Handyauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Faxstf_auspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Faxstf_auspacken(k.bild, k.puffer, k.laenge, k.datei, k.dateityp, k.modus, k.prozent, k.seite);
     }},
    {"Faxexpressauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Faxexpressauspacken(k.bild, k.puffer, k.laenge, k.datei, k.dateityp, k.modus, k.prozent, k.seite);
     }},
    {"F_imgauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return F_imgauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Scitexauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Scitexauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Irisauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Irisauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Pbmpgmppmauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Pbmpgmppmauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Pamauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Pamauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Pfmauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Pfmauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Fujiauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Fujiauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Fujiimgauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Fujiimgauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Aniauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Aniauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.seite);
     }},
    {"Icoauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Icoauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.vorschau, k.seite);
     }},
    {"Camauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Camauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Pwpauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Pwpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.dateityp, k.modus, k.prozent, k.seite);
     }},
    {"Sfwauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Sfwauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.dateityp, k.modus, k.prozent);
     }},
    {"Kapauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Kapauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Z32auspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Z32auspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Mitquicktimeauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Mitquicktimeauspacken(k.bild, k.puffer, k.laenge, k.datei, k.dateityp, true, k.modus, k.prozent);
     }},
    {"Timauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Timauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Acorndrawauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Acorndrawauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Lotuspicauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Lotuspicauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Pcpaintauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Pcpaintauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Colorixauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Colorixauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Fitsauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         Str255 n = k.dateiname;
         return Fitsauspacken(k.bild, k.puffer, k.laenge, k.modus, n, true, k.prozent, k.abgebrochen, k.optionen);
     }},
    {"Xwdauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Xwdauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Dcxauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Dcxauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.seite, k.abgebrochen);
     }},
    {"Grpauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Grpauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.dateiname, true);
     }},
    {"Dicomauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Dicomauspacken(k.bild, k.puffer, k.laenge, true, k.dateiname, k.modus, k.prozent, k.datei,
                               k.abgebrochen, k.optionen);
     }},
    {"Nifauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Nifauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"_4dauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return _4dauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.seite);
     }},
    {"Tnefauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Tnefauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Afp_auspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Afp_auspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.vorschau, k.maxbreite,
                              k.maxhoehe, k.seite, k.abgebrochen);
     }},
    {"Metosat5auspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Metosat5auspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Msxauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Msxauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Vffauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Vffauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Amberauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Amberauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Appleiiauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Appleiiauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Artauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Artauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Psionauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Psionauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Sixelauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Sixelauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Pixauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Pixauspacken(k.bild, k.puffer, k.laenge, k.dateiname, true, k.dateityp, k.modus, k.prozent);
     }},
    {"Facesaverauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Facesaverauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Stxauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Stxauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Viapvlibauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Viapvlibauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.datei, k.optionen);
     }},
    {"Anpaauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Anpaauspacken(k.bild, k.puffer, k.laenge, true, k.dateityp, k.dateiname, false, k.modus, k.prozent,
                              k.datei);
     }},
    {"Cvpauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Cvpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Wbmpauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Wbmpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, true, k.modus, k.prozent);
     }},
    {"Logoauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Logoauspacken(k.bild, k.puffer, k.laenge, k.dateiname, true, k.modus, k.prozent);
     }},
    {"Macpaintauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Macpaintauspacken(k.bild, k.puffer, k.laenge, k.dateityp, k.modus, k.prozent);
     }},
    {"Tclauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Tclauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.vorschau, k.abgebrochen);
     }},
    {"Xfaceauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         Str255 n = k.dateiname;
         return Xfaceauspacken(k.bild, k.puffer, k.laenge, true, n, k.modus, k.prozent);
     }},
    {"Punktdauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         Str255 n = k.dateiname;
         return Punktdauspacken(k.bild, k.puffer, k.laenge, n, k.modus, k.prozent);
     }},
    {"Vpbauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Vpbauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Iplabauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Iplabauspacken(k.bild, k.puffer, k.laenge, k.dateityp, k.modus, k.prozent, k.dateiname, k.vorschau,
                               k.optionen);
     }},
    {"Macdrawauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Macdrawauspacken(k.bild, k.puffer, k.laenge, k.dateityp, k.modus, k.prozent);
     }},
    {"Qntauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Qntauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.abgebrochen);
     }},
    {"F_ibmpicauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return F_ibmpicauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Appleiihiresauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Appleiihiresauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Qlauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Qlauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Vgs8auspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Vgs8auspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Gatanauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Gatanauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen, k.vorschau, k.optionen);
     }},
    {"F_neochromeauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return F_neochromeauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Gfxauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Gfxauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"F_picauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return F_picauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Voxelauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Voxelauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Dlauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Dlauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Bldauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Bldauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     }},
    {"_8bimauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return _8bimauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Doodleauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Doodleauspacken(k.bild, k.puffer, k.laenge, k.dateiname, true, k.modus, k.prozent);
     }},
    {"C64auspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return C64auspacken(k.bild, k.puffer, k.laenge, 0, k.modus);
     }},
    {"Hpglauspacken", B::immer,
     [](Leserkontext& k) -> Boolean {
         return Hpglauspacken(k.bild, k.puffer, k.laenge, k.modus, k.dateiname, true, k.prozent, k.seite);
     }},
    {"Subjpegauspacken", B::ohnevorschau,
     [](Leserkontext& k) -> Boolean {
         // The reader clears its flag when it read a stream; the type of the
         // outer file must then stay as it is.
         bool ohnestrom = true;
         if (!Subjpegauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, ohnestrom)) return false;
         k.typbehalten = true;
         return true;
     }},
    {"Oncorauspacken", B::schwach,
     [](Leserkontext& k) -> Boolean {
         return Oncorauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Dj1000auspacken", B::schwachohneabbruch,
     [](Leserkontext& k) -> Boolean {
         return Dj1000auspacken(k.bild, k.puffer, k.laenge, k.dateiname, true, k.modus, k.prozent);
     }},
    {"Bufauspacken", B::schwachohneabbruch,
     [](Leserkontext& k) -> Boolean {
         return Bufauspacken(k.bild, k.puffer, k.laenge, k.dateiname, true, k.modus, k.prozent);
     }},
    {"Trs80auspacken", B::schwachohneabbruch,
     [](Leserkontext& k) -> Boolean {
         return Trs80auspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Drhaloauspacken", B::schwachohneabbruch,
     [](Leserkontext& k) -> Boolean {
         return Drhaloauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Vitronicauspacken", B::schwachohneabbruch,
     [](Leserkontext& k) -> Boolean {
         return Vitronicauspacken(k.bild, k.puffer, k.laenge, k.dateiname, true, k.modus, k.prozent);
     }},
    {"Rawauspacken", B::schwachohneabbruch,
     [](Leserkontext& k) -> Boolean {
         return Rawauspacken(k.bild, k.puffer, k.laenge, k.modus, true, k.dateiname, k.prozent, k.vorschau,
                             k.abgebrochen, k.optionen);
     }},
};

}  // namespace

std::span<Probeeintrag> Probetabelle() { return g_probetabelle; }

}  // namespace pv::fileio::detail

Boolean Formatdurchprobieren(Bildrec* bild, Ptr& puffer, SInt32& laenge, FSSpec& datei, OSType dateityp, bool& merker,
                             SInt32 modus, Prozentdialogrec*& prozent, bool& typbehalten, bool vorschau,
                             SInt32 maxbreite, SInt32 maxhoehe, Seitenanforderung* seite, bool fenster,
                             Ladeoptionen* optionen) {
    using pv::fileio::detail::Probebedingung;
    if (Archivablehnen(puffer, datei, dateityp, modus)) return false;

    // The readers that show progress or ask questions set this flag when the
    // user stops them; it stays here and is not handed back.
    bool abgebrochen = false;
    Bildrec* bildvariable = bild;
    Leserkontext k{.bild = bildvariable,
                   .puffer = puffer,
                   .laenge = laenge,
                   .datei = datei,
                   .dateiname = Str255(datei.name),
                   .dateityp = dateityp,
                   .modus = modus,
                   .prozent = prozent,
                   .vorschau = vorschau,
                   .maxbreite = maxbreite,
                   .maxhoehe = maxhoehe,
                   .seite = seite,
                   .fenster = fenster,
                   .optionen = optionen,
                   .abgebrochen = abgebrochen,
                   .merker = merker,
                   .typbehalten = typbehalten};
    const bool nurklareformate = pv::prefs::Settings().Openonlyclearformats != 0;
    constexpr OSType kKodakraw = FourCC("KDC ");

    for (const pv::fileio::detail::Probeeintrag& eintrag : pv::fileio::detail::Probetabelle()) {
        bool versuchen = false;
        switch (eintrag.bedingung) {
            case Probebedingung::immer: versuchen = !abgebrochen; break;
            case Probebedingung::nichtbeikdc: versuchen = !abgebrochen && dateityp != kKodakraw; break;
            case Probebedingung::ohnevorschau: versuchen = !abgebrochen && !vorschau; break;
            case Probebedingung::schwach: versuchen = !nurklareformate; break;
            case Probebedingung::schwachohneabbruch: versuchen = !nurklareformate && !abgebrochen; break;
        }
        if (versuchen && eintrag.aufruf(k)) return true;
    }
    return false;
}
