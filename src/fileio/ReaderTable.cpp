/*
 * Keeps one ordered list of image readers, each row with a name, a trial condition, its load codes
 * and one or two call wrappers, and derives from it at compile time the trial order and a
 * load-code table sorted for binary search. A caller asks by trial index or load code and gets a
 * function pointer that draws the reader's arguments from a Leserkontext, or nil. Replacement
 * objects, chained through one global pointer, are asked before the tables. The reader's name also
 * selects its memory limit, so the names in the limit lists must match the rows' spelling exactly.
 */
#include "fileio/ReaderTable.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "formats/core/CoreReaders.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/imported/ImportedReaders.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster2/Raster2Readers.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "formats/vector/VectorReaders.h"
#include "foundation/UpperCalls.h"
#include "metadata/OutsideTools.h"
#include "metadata/IimDocuments.h"
#include "windows/PictureRendering.h"

namespace pv::fileio::detail {
namespace {

using B = Probebedingung;

// Every reader, in the trial order. Each reader tests its own signature,
// extension, type or size, so the order breaks the ties between formats
// whose tests overlap. A reader's first call serves its load codes and, when
// it has no second call, the trial; the second call is the trial's, with the
// argument that tells the reader it is being tried.
constexpr Leserzeile kLeser[] = {
    {"Aolartauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         // The row holds no load code, so this table reaches the reader by the trial alone. The
         // wrappers capture nothing, which lets each one convert to the plain Leseraufruf pointer
         // and lets the whole list be a compile-time constant.
         return Aolartauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus);
     }},
    {"Pbb_pba_auspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Pbb_pba_auspacken(k.bild, k.puffer, k.laenge, k.datei, k.dateityp, k.modus, k.prozent, k.vorschau,
                                  k.seite);
     }},
    {"Pngauspacken", B::immer, {72},
     [](Leserkontext& k) -> Boolean {
         // The call passes no k.abgebrochen, so this reader cannot mark the open as stopped. When
         // code 72 was chosen and the reader refuses the file, Rohdatenanbieten therefore still
         // goes on to its other conditions and may ask about raw data.
         return Pngauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Photolineauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Photolineauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     }},
    {"Psfauspacken", B::immer, {197},
     [](Leserkontext& k) -> Boolean {
         return Psfauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.seite);
     }},
    {"Mrsidauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Mrsidauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.vorschau, k.maxbreite,
                               k.maxhoehe, k.abgebrochen);
     }},
    {"Winfaxauspacken", B::immer, {194},
     [](Leserkontext& k) -> Boolean {
         return Winfaxauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.seite);
     }},
    {"Gifauspacken", B::immer, {13, 131},
     [](Leserkontext& k) -> Boolean {
         // Codes 13 and 131 both end in this same call. Leserkontext carries no load code, so a
         // reader cannot tell which of its codes the user chose; codes that need different
         // treatment need rows of their own.
         return Gifauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.vorschau, k.maxbreite,
                             k.maxhoehe);
     }},
    {"Fax3_auspacken", B::immer, {97},
     [](Leserkontext& k) -> Boolean {
         // Load code 97 takes this call, with false for the argument that marks a trial. The
         // wrapper below is the same call with true, so a change to the argument list has to be
         // made in both.
         return Fax3_auspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     },
     [](Leserkontext& k) -> Boolean {
         // Being the row's second call, this one goes into kProbetabelle in place of the first.
         // The load-code table never holds it.
         return Fax3_auspacken(k.bild, k.puffer, k.laenge, k.dateiname, true, k.modus, k.prozent);
     }},
    {"Ldfauspacken", B::immer, {152},
     [](Leserkontext& k) -> Boolean {
         return Ldfauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Dntauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Dntauspacken(k.bild, k.puffer, k.laenge, k.modus);
     }},
    {"Ibl_qtl_auspacken", B::immer, {209},
     [](Leserkontext& k) -> Boolean {
         return Ibl_qtl_auspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Sinclairauspacken", B::immer, {207},
     [](Leserkontext& k) -> Boolean {
         return Sinclairauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.datei, k.seite);
     }},
    {"Nasaimgauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Nasaimgauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Artrageauspacken", B::immer, {208},
     [](Leserkontext& k) -> Boolean {
         return Artrageauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.datei);
     }},
    {"Ps_raw_auspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Ps_raw_auspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.datei);
     }},
    {"Ithmbauspacken", B::immer, {204},
     [](Leserkontext& k) -> Boolean {
         // Neither the open mode nor the progress record is passed, so the reader can learn of
         // them only by other means than this call.
         return Ithmbauspacken(k.bild, k.puffer, k.laenge, k.datei);
     }},
    {"Blpauspacken", B::immer, {205},
     [](Leserkontext& k) -> Boolean {
         return Blpauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Poi_auspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Poi_auspacken(k.bild, k.puffer, k.laenge);
     }},
    {"Bspauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Bspauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus);
     }},
    {"Dcrawauspacken", B::immer, {104, 149, 166, 173, 175, 177, 182},
     [](Leserkontext& k) -> Boolean {
         // Seven codes share this row, and each becomes an entry of its own in the sorted table
         // with the same function pointer. The array of codes in a row has a fixed size, and the
         // places a row does not use hold 0.
         return Dcrawauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.vorschau, k.maxbreite,
                               k.maxhoehe, k.abgebrochen);
     }},
    {"Ddsauspacken", B::immer, {185},
     [](Leserkontext& k) -> Boolean {
         return Ddsauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Aceauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Aceauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Analyzeauspacken", B::immer, {199},
     [](Leserkontext& k) -> Boolean {
         // The argument after the length is the constant 1 cast to OSType and not k.dateityp, so
         // the file's Finder type has no influence through this call.
         return Analyzeauspacken(k.bild, k.puffer, k.laenge, OSType(1), k.datei, k.modus, k.prozent, k.vorschau);
     }},
    {"Hdrauspacken", B::immer, {183},
     [](Leserkontext& k) -> Boolean {
         return Hdrauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Exrauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Exrauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Webpauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Webpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.seite);
     }},
    {"Heifauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Heifauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Jxlauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Jxlauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Pdsauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Pdsauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Wmpauspacken", B::immer, {206},
     [](Leserkontext& k) -> Boolean {
         return Wmpauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Tiff_auspacken", B::nichtbeikdc, {7, 101},
     [](Leserkontext& k) -> Boolean {
         // The condition nichtbeikdc belongs to the trial only. Ladecodeeintrag has no field for a
         // condition, so codes 7 and 101 run the reader whatever the condition would say.
         return Tiff_auspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.vorschau, k.maxbreite,
                               k.maxhoehe, k.seite, k.abgebrochen, k.optionen);
     }},
    {"_8bpsauspacken", B::immer, {11},
     [](Leserkontext& k) -> Boolean {
         return _8bpsauspacken(k.bild, k.puffer, k.laenge, k.datei, k.dateityp, k.modus, k.prozent, k.seite,
                               k.abgebrochen, k.optionen);
     }},
    {"Skpauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Skpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Acornspriteauspacken", B::immer, {114},
     [](Leserkontext& k) -> Boolean {
         // The reader works on a copy of the name. Whatever it does to n ends with this call, and
         // k.dateiname still holds the file's name for a later call with the same context.
         Str255 n = k.dateiname;
         return Acornspriteauspacken(k.bild, k.puffer, k.laenge, n, k.modus, k.prozent, k.seite);
     }},
    {"Bioradauspacken", B::immer, {100},
     [](Leserkontext& k) -> Boolean {
         // The preview wish is passed without k.maxbreite and k.maxhoehe, so the reader knows that
         // a reduced image is enough but not how large it may be. Rows such as Gifauspacken pass
         // all three.
         return Bioradauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent, k.vorschau);
     },
     [](Leserkontext& k) -> Boolean {
         return Bioradauspacken(k.bild, k.puffer, k.laenge, k.dateiname, true, k.modus, k.prozent, k.vorschau);
     }},
    {"Wmfauspacken", B::immer, {51},
     [](Leserkontext& k) -> Boolean {
         // On the way through load code 51, k.abgebrochen refers to lauf.abgebrochen itself. If
         // the reader sets it and returns false, Rohdatenanbieten returns at once and the user is
         // not asked about raw data after a stop.
         return Wmfauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.vorschau, k.maxbreite,
                             k.maxhoehe, k.abgebrochen);
     }},
    {"Softimageauspacken", B::immer, {68},
     [](Leserkontext& k) -> Boolean {
         return Softimageauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Symbionos_mbm_auspacken", B::immer, {99},
     [](Leserkontext& k) -> Boolean {
         return Symbionos_mbm_auspacken(k.bild, k.dateiname, k.puffer, k.laenge, k.modus, k.prozent, k.seite);
     }},
    {"Figauspacken", B::immer, {188},
     [](Leserkontext& k) -> Boolean {
         return Figauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {"F_pictauspacken", B::immer, {3},
     [](Leserkontext& k) -> Boolean {
         // Code 3 is the lowest code allowed, so this row supplies the first entry of the sorted
         // load-code table. The reader's name also stands in kZeichnungen; a run by this code is
         // thus held by the page budget and not by a limit taken from the file's length.
         return F_pictauspacken(k.bild, k.puffer, k.laenge, k.dateityp, k.merker, true, k.datei, 0, k.modus, k.prozent,
                                k.fenster, k.abgebrochen, k.optionen);
     }},
    {"Paperportauspacken", B::immer, {201},
     [](Leserkontext& k) -> Boolean {
         // The buffer is not passed: the reader gets only the length and the file, and has to
         // fetch the data through k.datei itself.
         return Paperportauspacken(k.bild, k.laenge, k.datei, k.dateityp, k.modus, k.prozent, k.seite);
     }},
    {"Pptauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Pptauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.modus, k.seite, k.prozent);
     }},
    {"Fujiauspacken_raw", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Fujiauspacken_raw(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Jfifauspacken", B::immer, {12},
     [](Leserkontext& k) -> Boolean {
         return Jfifauspacken(k.bild, k.puffer, k.laenge, k.datei, k.dateityp, true, true, 0, k.modus, k.prozent,
                              k.vorschau, k.maxbreite, k.maxhoehe, true);
     }},
    {"Xcfauspacken", B::immer, {190},
     [](Leserkontext& k) -> Boolean {
         return Xcfauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Djvuauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Djvuauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.vorschau, k.abgebrochen,
                              k.seite);
     }},
    {"Svgauspacken", B::immer, {193},
     [](Leserkontext& k) -> Boolean {
         return Svgauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Jpeg2000auspacken", B::immer, {164},
     [](Leserkontext& k) -> Boolean {
         return Jpeg2000auspacken(k.bild, k.puffer, k.laenge, k.datei, true, true, true, k.modus, k.prozent);
     }},
    {"Yuvauspacken", B::immer, {163},
     [](Leserkontext& k) -> Boolean {
         return Yuvauspacken(k.bild, k.puffer, k.laenge, k.modus, k.dateiname, k.prozent, k.abgebrochen, k.optionen);
     }},
    {"Tgaauspacken", B::immer, {20},
     [](Leserkontext& k) -> Boolean {
         // The name comes from k.datei and not from k.dateiname. k.datei is a reference to the
         // open's file, while k.dateiname is a copy made when the context was built, so the two
         // differ if the file record is changed after that.
         return Tgaauspacken(k.bild, k.puffer, k.laenge, k.datei.name, k.modus, k.prozent);
     }},
    {"Mdcauspacken", B::immer, {178},
     [](Leserkontext& k) -> Boolean {
         return Mdcauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"C4_auspacken", B::immer, {169},
     [](Leserkontext& k) -> Boolean {
         return C4_auspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.seite);
     }},
    {"Lwfauspacken", B::immer, {141},
     [](Leserkontext& k) -> Boolean {
         return Lwfauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Wbzauspacken", B::immer, {179},
     [](Leserkontext& k) -> Boolean {
         return Wbzauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.dateityp, k.modus, k.prozent, k.seite);
     }},
    {"Sgiauspacken", B::immer, {48},
     [](Leserkontext& k) -> Boolean {
         return Sgiauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Mrcauspacken", B::immer, {181},
     [](Leserkontext& k) -> Boolean {
         return Mrcauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Vbmauspacken", B::immer, {123},
     [](Leserkontext& k) -> Boolean {
         return Vbmauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Mhtauspacken", B::immer, {191},
     [](Leserkontext& k) -> Boolean {
         return Mhtauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.seite);
     }},
    {"Pdn3auspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Pdn3auspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Bmpauspacken", B::immer, {16, 90, 202},
     [](Leserkontext& k) -> Boolean {
         // Code 137 also leads to this reader but is missing here, because it has a second reader
         // to fall back on. It has its own row of the same name at the end of the list.
         return Bmpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     }},
    {"Lcd5auspacken", B::immer, {203},
     [](Leserkontext& k) -> Boolean {
         return Lcd5auspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Hgtauspacken", B::immer, {196},
     [](Leserkontext& k) -> Boolean {
         Str255 n = k.dateiname;
         return Hgtauspacken(k.bild, k.puffer, k.laenge, k.modus, n, k.prozent, k.vorschau, k.abgebrochen, k.optionen);
     }},
    {"Pdfauspacken", B::immer, {172},
     [](Leserkontext& k) -> Boolean {
         return Pdfauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.seite, k.abgebrochen,
                             k.vorschau, k.maxbreite, k.maxhoehe);
     }},
    {"Imauspacken", B::immer, {170},
     [](Leserkontext& k) -> Boolean {
         return Imauspacken(k.bild, k.puffer, k.laenge, k.modus, k.dateiname, k.prozent);
     }},
    {"Pspauspacken", B::immer, {153},
     [](Leserkontext& k) -> Boolean {
         return Pspauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Bayoauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Bayoauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Dpxauspacken", B::immer, {132},
     [](Leserkontext& k) -> Boolean {
         return Dpxauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Df3auspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Df3auspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Palmnativeimageauspacken", B::immer, {184},
     [](Leserkontext& k) -> Boolean {
         return Palmnativeimageauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Fireviewerpdbauspacken", B::immer, {118, 150},
     [](Leserkontext& k) -> Boolean {
         return Fireviewerpdbauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Icnsauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         // This reader lives in pv::services, hence the qualified name. It gets no progress
         // record, so it cannot move the open's progress display through this call.
         return pv::services::Icnsauspacken(k.bild, k.puffer, k.laenge, true, k.modus);
     }},
    {"Pgpfauspacken", B::immer, {162},
     [](Leserkontext& k) -> Boolean {
         return Pgpfauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.seite);
     }},
    {"Zviauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Zviauspacken(k.bild, k.puffer, k.laenge, k.dateiname);
     }},
    {"Otaauspacken", B::immer, {174},
     [](Leserkontext& k) -> Boolean {
         return Otaauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Tealpaintpdbauspacken", B::immer, {146},
     [](Leserkontext& k) -> Boolean {
         return Tealpaintpdbauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.datei, k.seite);
     }},
    {"Graypaintpdbauspacken", B::immer, {167},
     [](Leserkontext& k) -> Boolean {
         return Graypaintpdbauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.seite);
     }},
    {"Drawitpdbauspacken", B::immer, {156},
     [](Leserkontext& k) -> Boolean {
         return Drawitpdbauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.seite);
     }},
    {"Monkeylogocardpdbauspacken", B::immer, {154, 155},
     [](Leserkontext& k) -> Boolean {
         return Monkeylogocardpdbauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Screenshothackpdbauspacken", B::immer, {147},
     [](Leserkontext& k) -> Boolean {
         return Screenshothackpdbauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.seite);
     }},
    {"Jpegpdbauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Jpegpdbauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"F_iffauspacken", B::immer, {25},
     [](Leserkontext& k) -> Boolean {
         return F_iffauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Mayaauspacken", B::immer, {119},
     [](Leserkontext& k) -> Boolean {
         return Mayaauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"F_fliauspacken", B::immer, {19},
     [](Leserkontext& k) -> Boolean {
         return F_fliauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Electricimageauspacken", B::immer, {109},
     [](Leserkontext& k) -> Boolean {
         return Electricimageauspacken(k.bild, k.puffer, k.laenge, false, k.dateityp, k.modus, k.prozent);
     },
     [](Leserkontext& k) -> Boolean {
         return Electricimageauspacken(k.bild, k.puffer, k.laenge, true, k.dateityp, k.modus, k.prozent);
     }},
    {"Pic_411_auspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Pic_411_auspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Nasametafileauspacken", B::immer, {113},
     [](Leserkontext& k) -> Boolean {
         Str255 n = k.dateiname;
         return Nasametafileauspacken(k.bild, k.puffer, k.laenge, n, false, k.modus, k.prozent, k.vorschau,
                                      k.abgebrochen);
     },
     [](Leserkontext& k) -> Boolean {
         Str255 n = k.dateiname;
         return Nasametafileauspacken(k.bild, k.puffer, k.laenge, n, true, k.modus, k.prozent, k.vorschau,
                                      k.abgebrochen);
     }},
    {"F_pacauspacken", B::immer, {36},
     [](Leserkontext& k) -> Boolean {
         return F_pacauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"F_imagicauspacken", B::immer, {44},
     [](Leserkontext& k) -> Boolean {
         return F_imagicauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Rlaauspacken", B::immer, {122},
     [](Leserkontext& k) -> Boolean {
         return Rlaauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Hpiauspacken", B::immer, {124},
     [](Leserkontext& k) -> Boolean {
         return Hpiauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Snxauspacken", B::immer, {142},
     [](Leserkontext& k) -> Boolean {
         return Snxauspacken(k.bild, k.puffer, k.laenge, k.datei, true, true, k.modus, Str255("SNX"), k.prozent);
     }},
    {"Riffauspacken", B::immer, {8},
     [](Leserkontext& k) -> Boolean {
         return Riffauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.dateityp, k.modus, k.prozent);
     }},
    {"Wbinauspacken", B::immer, {151},
     [](Leserkontext& k) -> Boolean {
         return Wbinauspacken(k.bild, k.puffer, k.laenge, k.dateityp, k.modus, k.prozent, k.vorschau, k.optionen);
     }},
    {"Fpfauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Fpfauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, false, k.optionen);
     }},
    {"Deltavisionauspacken", B::immer, {158},
     [](Leserkontext& k) -> Boolean {
         return Deltavisionauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.seite,
                                     k.abgebrochen, k.optionen);
     }},
    {"Tbcplusauspacken", B::immer, {159},
     [](Leserkontext& k) -> Boolean {
         return Tbcplusauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Pgc_pgf_auspacken", B::immer, {127},
     [](Leserkontext& k) -> Boolean {
         return Pgc_pgf_auspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Sff_auspacken", B::immer, {165},
     [](Leserkontext& k) -> Boolean {
         return Sff_auspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.seite);
     }},
    {"Pctauspacken", B::immer, {186},
     [](Leserkontext& k) -> Boolean {
         return Pctauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Imagelabauspacken", B::immer, {45},
     [](Leserkontext& k) -> Boolean {
         return Imagelabauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Kontronauspacken", B::immer, {54},
     [](Leserkontext& k) -> Boolean {
         return Kontronauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Sunauspacken", B::immer, {31},
     [](Leserkontext& k) -> Boolean {
         return Sunauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Iss_auspacken", B::immer, {121},
     [](Leserkontext& k) -> Boolean {
         return Iss_auspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Celauspacken", B::immer, {125},
     [](Leserkontext& k) -> Boolean {
         return Celauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Gemauspacken", B::immer, {42},
     [](Leserkontext& k) -> Boolean {
         return Gemauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Cvgauspacken", B::immer, {70},
     [](Leserkontext& k) -> Boolean {
         return Cvgauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Wpgauspacken", B::immer, {26},
     [](Leserkontext& k) -> Boolean {
         // As in the Tgaauspacken row, the name is taken from the file record and not from the
         // context's copy.
         return Wpgauspacken(k.bild, k.puffer, k.laenge, k.datei.name, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Mspauspacken", B::immer, {21},
     [](Leserkontext& k) -> Boolean {
         return Mspauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"B3dauspacken", B::immer, {168},
     [](Leserkontext& k) -> Boolean {
         return B3dauspacken(k.bild, k.datei, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Ecwauspacken", B::immer, {180},
     [](Leserkontext& k) -> Boolean {
         return Ecwauspacken(k.bild, k.datei, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Sketchauspacken", B::immer, {107},
     [](Leserkontext& k) -> Boolean {
         return Sketchauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Qdvauspacken", B::immer, {65},
     [](Leserkontext& k) -> Boolean {
         return Qdvauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Rleauspacken", B::immer, {32},
     [](Leserkontext& k) -> Boolean {
         return Rleauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Imqauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         // The row has no load code, yet the reader is not limited to the trial: the row for code
         // 130 near the end calls it when Pdsauspacken has refused the file.
         return Imqauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Calsauspacken", B::immer, {106},
     [](Leserkontext& k) -> Boolean {
         return Calsauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Pmauspacken", B::immer, {34},
     [](Leserkontext& k) -> Boolean {
         return Pmauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Epsfauspacken", B::immer, {82},
     [](Leserkontext& k) -> Boolean {
         return Epsfauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen, k.seite);
     }},
    {"Prnauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Prnauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Cgmauspacken", B::immer, {30},
     [](Leserkontext& k) -> Boolean {
         return Cgmauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     },
     [](Leserkontext& k) -> Boolean {
         return Cgmauspacken(k.bild, k.puffer, k.laenge, k.dateiname, true, k.modus, k.prozent);
     }},
    {"Csourceauspacken", B::immer, {160},
     [](Leserkontext& k) -> Boolean {
         return Csourceauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Xpmauspacken", B::immer, {35},
     [](Leserkontext& k) -> Boolean {
         return Xpmauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.dateiname);
     }},
    {"Xbmauspacken", B::immer, {33},
     [](Leserkontext& k) -> Boolean {
         return Xbmauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"T2bauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         // The pointer leads to the context's own name and not to a copy as in the
         // Acornspriteauspacken row, so anything written through it would stay in k.dateiname.
         return T2bauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, &k.dateiname);
     }},
    {"Shpauspacken", B::immer, {24},
     [](Leserkontext& k) -> Boolean {
         return Shpauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"F_animatedneochromeauspacken", B::immer, {43},
     [](Leserkontext& k) -> Boolean {
         return F_animatedneochromeauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"F_degasauspacken", B::immer, {37},
     [](Leserkontext& k) -> Boolean {
         return F_degasauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"F_pcxauspacken", B::immer, {14},
     [](Leserkontext& k) -> Boolean {
         return F_pcxauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Magauspacken", B::immer, {80},
     [](Leserkontext& k) -> Boolean {
         return Magauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"J6iauspacken", B::immer, {85},
     [](Leserkontext& k) -> Boolean {
         return J6iauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Clpauspacken", B::immer, {66},
     [](Leserkontext& k) -> Boolean {
         return Clpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.vorschau, k.maxbreite,
                             k.maxhoehe, k.abgebrochen);
     }},
    {"F_spectrum512auspacken", B::immer, {41},
     [](Leserkontext& k) -> Boolean {
         return F_spectrum512auspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Tinyauspacken", B::immer, {38},
     [](Leserkontext& k) -> Boolean {
         return Tinyauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Esmauspacken", B::immer, {88},
     [](Leserkontext& k) -> Boolean {
         return Esmauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Handyauspacken", B::immer, {128, 129},
     [](Leserkontext& k) -> Boolean {
         return Handyauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Faxstf_auspacken", B::immer, {105},
     [](Leserkontext& k) -> Boolean {
         return Faxstf_auspacken(k.bild, k.puffer, k.laenge, k.datei, k.dateityp, k.modus, k.prozent, k.seite);
     }},
    {"Faxexpressauspacken", B::immer, {148},
     [](Leserkontext& k) -> Boolean {
         return Faxexpressauspacken(k.bild, k.puffer, k.laenge, k.datei, k.dateityp, k.modus, k.prozent, k.seite);
     }},
    {"F_imgauspacken", B::immer, {15},
     [](Leserkontext& k) -> Boolean {
         return F_imgauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Scitexauspacken", B::immer, {52},
     [](Leserkontext& k) -> Boolean {
         return Scitexauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Irisauspacken", B::immer, {176},
     [](Leserkontext& k) -> Boolean {
         return Irisauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Pbmpgmppmauspacken", B::immer, {27, 28, 29},
     [](Leserkontext& k) -> Boolean {
         // Three codes give three entries with one function pointer. A replacement set by
         // Leserersatz::Leser for this name covers codes 27, 28 and 29 as well as the trial
         // position.
         return Pbmpgmppmauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Pamauspacken", B::immer, {211},
     [](Leserkontext& k) -> Boolean {
         return Pamauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Pfmauspacken", B::immer, {212},
     [](Leserkontext& k) -> Boolean {
         // 212 is kLetzterladecode, so this is the last entry of the sorted table. A reader with a
         // higher code needs that constant raised first; otherwise Ladecodesgueltig stops the
         // compilation, and Leserfuerladecode would return nil for the code anyway.
         return Pfmauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Fujiauspacken", B::immer, {139},
     [](Leserkontext& k) -> Boolean {
         return Fujiauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Fujiimgauspacken", B::immer, {140},
     [](Leserkontext& k) -> Boolean {
         return Fujiimgauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Aniauspacken", B::immer, {192},
     [](Leserkontext& k) -> Boolean {
         return Aniauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.seite);
     }},
    {"Icoauspacken", B::immer, {17, 144},
     [](Leserkontext& k) -> Boolean {
         return Icoauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.vorschau, k.seite);
     }},
    {"Camauspacken", B::immer, {89},
     [](Leserkontext& k) -> Boolean {
         return Camauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Pwpauspacken", B::immer, {195},
     [](Leserkontext& k) -> Boolean {
         return Pwpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.dateityp, k.modus, k.prozent, k.seite);
     }},
    {"Sfwauspacken", B::immer, {98},
     [](Leserkontext& k) -> Boolean {
         return Sfwauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.dateityp, k.modus, k.prozent);
     }},
    {"Kapauspacken", B::immer, {198},
     [](Leserkontext& k) -> Boolean {
         return Kapauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Z32auspacken", B::immer, {145},
     [](Leserkontext& k) -> Boolean {
         return Z32auspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.dateiname);
     }},
    {"Mitquicktimeauspacken", B::immer, {108, 116},
     [](Leserkontext& k) -> Boolean {
         // Codes 108 and 116 pass false for the flag, the same value that Nichtimspeicher uses
         // when it calls this reader with a nil buffer.
         return Mitquicktimeauspacken(k.bild, k.puffer, k.laenge, k.datei, k.dateityp, false, k.modus, k.prozent);
     },
     [](Leserkontext& k) -> Boolean {
         // The trial passes true here. The row stands ahead of many others, and a reader that
         // accepts a file ends the choice for the rows after it, so moving the row changes which
         // reader gets files that several would accept.
         return Mitquicktimeauspacken(k.bild, k.puffer, k.laenge, k.datei, k.dateityp, true, k.modus, k.prozent);
     }},
    {"Timauspacken", B::immer, {93},
     [](Leserkontext& k) -> Boolean {
         return Timauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Acorndrawauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Acorndrawauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Lotuspicauspacken", B::immer, {55},
     [](Leserkontext& k) -> Boolean {
         return Lotuspicauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Pcpaintauspacken", B::immer, {22},
     [](Leserkontext& k) -> Boolean {
         return Pcpaintauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Colorixauspacken", B::immer, {23},
     [](Leserkontext& k) -> Boolean {
         return Colorixauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Fitsauspacken", B::immer, {47},
     [](Leserkontext& k) -> Boolean {
         Str255 n = k.dateiname;
         // A copy of the name goes to the reader, and each of the two wrappers makes its own. The
         // false after it is the argument that turns true in the trial.
         return Fitsauspacken(k.bild, k.puffer, k.laenge, k.modus, n, false, k.prozent, k.abgebrochen, k.optionen);
     },
     [](Leserkontext& k) -> Boolean {
         Str255 n = k.dateiname;
         return Fitsauspacken(k.bild, k.puffer, k.laenge, k.modus, n, true, k.prozent, k.abgebrochen, k.optionen);
     }},
    {"Xwdauspacken", B::immer, {50},
     [](Leserkontext& k) -> Boolean {
         return Xwdauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Dcxauspacken", B::immer, {53},
     [](Leserkontext& k) -> Boolean {
         return Dcxauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.seite, k.abgebrochen);
     }},
    {"Grpauspacken", B::immer, {57},
     [](Leserkontext& k) -> Boolean {
         return Grpauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.dateiname, false);
     },
     [](Leserkontext& k) -> Boolean {
         return Grpauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.dateiname, true);
     }},
    {"Dicomauspacken", B::immer, {103},
     [](Leserkontext& k) -> Boolean {
         return Dicomauspacken(k.bild, k.puffer, k.laenge, false, k.dateiname, k.modus, k.prozent, k.datei,
                               k.abgebrochen, k.optionen);
     },
     [](Leserkontext& k) -> Boolean {
         return Dicomauspacken(k.bild, k.puffer, k.laenge, true, k.dateiname, k.modus, k.prozent, k.datei,
                               k.abgebrochen, k.optionen);
     }},
    {"Nifauspacken", B::immer, {92},
     [](Leserkontext& k) -> Boolean {
         return Nifauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"_4dauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return _4dauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.seite);
     }},
    {"Tnefauspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         return Tnefauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Afp_auspacken", B::immer, {94},
     [](Leserkontext& k) -> Boolean {
         return Afp_auspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.vorschau, k.maxbreite,
                              k.maxhoehe, k.seite, k.abgebrochen);
     }},
    {"Metosat5auspacken", B::immer, {83},
     [](Leserkontext& k) -> Boolean {
         return Metosat5auspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Msxauspacken", B::immer, {71},
     [](Leserkontext& k) -> Boolean {
         return Msxauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Vffauspacken", B::immer, {58},
     [](Leserkontext& k) -> Boolean {
         return Vffauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Amberauspacken", B::immer, {61},
     [](Leserkontext& k) -> Boolean {
         return Amberauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Appleiiauspacken", B::immer, {60},
     [](Leserkontext& k) -> Boolean {
         return Appleiiauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Artauspacken", B::immer, {73},
     [](Leserkontext& k) -> Boolean {
         return Artauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Psionauspacken", B::immer, {74},
     [](Leserkontext& k) -> Boolean {
         return Psionauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Sixelauspacken", B::immer, {76},
     [](Leserkontext& k) -> Boolean {
         return Sixelauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Pixauspacken", B::immer, {79},
     [](Leserkontext& k) -> Boolean {
         return Pixauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.dateityp, k.modus, k.prozent);
     },
     [](Leserkontext& k) -> Boolean {
         return Pixauspacken(k.bild, k.puffer, k.laenge, k.dateiname, true, k.dateityp, k.modus, k.prozent);
     }},
    {"Facesaverauspacken", B::immer, {200},
     [](Leserkontext& k) -> Boolean {
         return Facesaverauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Stxauspacken", B::immer, {78},
     [](Leserkontext& k) -> Boolean {
         return Stxauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Viapvlibauspacken", B::immer, {187, 189},
     [](Leserkontext& k) -> Boolean {
         return Viapvlibauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.datei, k.optionen);
     }},
    {"Anpaauspacken", B::immer, {138, 157},
     [](Leserkontext& k) -> Boolean {
         // Two flags stand in this call. Only the first, after the length, tells the load-code
         // call from the trial; the one after the name is false in both wrappers.
         return Anpaauspacken(k.bild, k.puffer, k.laenge, false, k.dateityp, k.dateiname, false, k.modus, k.prozent,
                              k.datei);
     },
     [](Leserkontext& k) -> Boolean {
         return Anpaauspacken(k.bild, k.puffer, k.laenge, true, k.dateityp, k.dateiname, false, k.modus, k.prozent,
                              k.datei);
     }},
    {"Cvpauspacken", B::immer, {143},
     [](Leserkontext& k) -> Boolean {
         return Cvpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Wbmpauspacken", B::immer, {126},
     [](Leserkontext& k) -> Boolean {
         return Wbmpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     },
     [](Leserkontext& k) -> Boolean {
         return Wbmpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, true, k.modus, k.prozent);
     }},
    {"Logoauspacken", B::immer, {161},
     [](Leserkontext& k) -> Boolean {
         return Logoauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     },
     [](Leserkontext& k) -> Boolean {
         return Logoauspacken(k.bild, k.puffer, k.laenge, k.dateiname, true, k.modus, k.prozent);
     }},
    {"Macpaintauspacken", B::immer, {6},
     [](Leserkontext& k) -> Boolean {
         return Macpaintauspacken(k.bild, k.puffer, k.laenge, k.dateityp, k.modus, k.prozent);
     }},
    {"Tclauspacken", B::immer, {135},
     [](Leserkontext& k) -> Boolean {
         return Tclauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.vorschau, k.abgebrochen);
     }},
    {"Xfaceauspacken", B::immer, {111},
     [](Leserkontext& k) -> Boolean {
         Str255 n = k.dateiname;
         return Xfaceauspacken(k.bild, k.puffer, k.laenge, false, n, k.modus, k.prozent);
     },
     [](Leserkontext& k) -> Boolean {
         Str255 n = k.dateiname;
         return Xfaceauspacken(k.bild, k.puffer, k.laenge, true, n, k.modus, k.prozent);
     }},
    {"Punktdauspacken", B::immer, {120},
     [](Leserkontext& k) -> Boolean {
         Str255 n = k.dateiname;
         return Punktdauspacken(k.bild, k.puffer, k.laenge, n, k.modus, k.prozent);
     }},
    {"Vpbauspacken", B::immer, {86},
     [](Leserkontext& k) -> Boolean {
         return Vpbauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Iplabauspacken", B::immer, {67},
     [](Leserkontext& k) -> Boolean {
         return Iplabauspacken(k.bild, k.puffer, k.laenge, k.dateityp, k.modus, k.prozent, k.dateiname, k.vorschau,
                               k.optionen);
     }},
    {"Macdrawauspacken", B::immer, {171},
     [](Leserkontext& k) -> Boolean {
         return Macdrawauspacken(k.bild, k.puffer, k.laenge, k.dateityp, k.modus, k.prozent);
     }},
    {"Qntauspacken", B::immer, {102},
     [](Leserkontext& k) -> Boolean {
         return Qntauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent, k.abgebrochen);
     }},
    {"F_ibmpicauspacken", B::immer, {18},
     [](Leserkontext& k) -> Boolean {
         return F_ibmpicauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Appleiihiresauspacken", B::immer, {59},
     [](Leserkontext& k) -> Boolean {
         return Appleiihiresauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Qlauspacken", B::immer, {84},
     [](Leserkontext& k) -> Boolean {
         return Qlauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Vgs8auspacken", B::immer, {63},
     [](Leserkontext& k) -> Boolean {
         return Vgs8auspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Gatanauspacken", B::immer, {69},
     [](Leserkontext& k) -> Boolean {
         return Gatanauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen, k.vorschau, k.optionen);
     }},
    {"F_neochromeauspacken", B::immer, {39},
     [](Leserkontext& k) -> Boolean {
         return F_neochromeauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Gfxauspacken", B::immer, {96},
     [](Leserkontext& k) -> Boolean {
         return Gfxauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent, k.abgebrochen);
     }},
    {"F_picauspacken", B::immer, {40},
     [](Leserkontext& k) -> Boolean {
         return F_picauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Voxelauspacken", B::immer, {91},
     [](Leserkontext& k) -> Boolean {
         return Voxelauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Dlauspacken", B::immer, {49},
     [](Leserkontext& k) -> Boolean {
         return Dlauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Bldauspacken", B::immer, {95},
     [](Leserkontext& k) -> Boolean {
         // The flag runs the other way round in this row: the call by load code passes true and
         // the trial passes false. In the other rows with two calls the trial is the one that
         // passes true, so the values here must not be aligned with those.
         return Bldauspacken(k.bild, k.puffer, k.laenge, k.dateiname, true, k.modus, k.prozent);
     },
     [](Leserkontext& k) -> Boolean {
         // False marks the trial for this reader, the reverse of the neighbouring rows.
         return Bldauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     }},
    {"_8bimauspacken", B::immer, {10},
     [](Leserkontext& k) -> Boolean {
         return _8bimauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen);
     }},
    {"Doodleauspacken", B::immer, {133, 134},
     [](Leserkontext& k) -> Boolean {
         return Doodleauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     },
     [](Leserkontext& k) -> Boolean {
         return Doodleauspacken(k.bild, k.puffer, k.laenge, k.dateiname, true, k.modus, k.prozent);
     }},
    {"C64auspacken", B::immer, {},
     [](Leserkontext& k) -> Boolean {
         // The row has no load code, so the constant 0 is the only value this table passes for
         // that argument. No progress record is handed over either.
         return C64auspacken(k.bild, k.puffer, k.laenge, 0, k.modus);
     }},
    {"Hpglauspacken", B::immer, {46},
     [](Leserkontext& k) -> Boolean {
         return Hpglauspacken(k.bild, k.puffer, k.laenge, k.modus, k.dateiname, false, k.prozent, k.seite);
     },
     [](Leserkontext& k) -> Boolean {
         return Hpglauspacken(k.bild, k.puffer, k.laenge, k.modus, k.dateiname, true, k.prozent, k.seite);
     }},
    {"Subjpegauspacken", B::ohnevorschau, {},
     [](Leserkontext& k) -> Boolean {
         // The reader clears its flag when it read a stream; the type of the
         // outer file must then stay as it is.
         bool ohnestrom = true;
         // A refusal returns before the type flag is touched, so a failed attempt leaves
         // k.typbehalten as it was, and a reader further down the list is not bound by it.
         if (!Subjpegauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, ohnestrom)) return false;
         // k.typbehalten is a reference to a variable outside the context, so the setting outlives
         // this call and reaches the code that finishes the open. It is set here because the
         // reader itself has no argument for it.
         k.typbehalten = true;
         return true;
     }},
    {"Oncorauspacken", B::schwach, {117},
     [](Leserkontext& k) -> Boolean {
         // The condition schwach is copied into the trial table with the call, for the trial to
         // evaluate. Code 117 runs the reader without any such condition.
         return Oncorauspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Dj1000auspacken", B::schwachohneabbruch, {112},
     [](Leserkontext& k) -> Boolean {
         return Dj1000auspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     },
     [](Leserkontext& k) -> Boolean {
         return Dj1000auspacken(k.bild, k.puffer, k.laenge, k.dateiname, true, k.modus, k.prozent);
     }},
    {"Bufauspacken", B::schwachohneabbruch, {115},
     [](Leserkontext& k) -> Boolean {
         return Bufauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     },
     [](Leserkontext& k) -> Boolean {
         return Bufauspacken(k.bild, k.puffer, k.laenge, k.dateiname, true, k.modus, k.prozent);
     }},
    {"Trs80auspacken", B::schwachohneabbruch, {62},
     [](Leserkontext& k) -> Boolean {
         // The row has a trial condition but only one call, so kProbetabelle falls back on this
         // wrapper and code 62 uses it too. The reader gets no argument that tells the two uses
         // apart.
         return Trs80auspacken(k.bild, k.puffer, k.laenge, k.modus, k.prozent);
     }},
    {"Drhaloauspacken", B::schwachohneabbruch, {56},
     [](Leserkontext& k) -> Boolean {
         return Drhaloauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent);
     }},
    {"Vitronicauspacken", B::schwachohneabbruch, {81},
     [](Leserkontext& k) -> Boolean {
         return Vitronicauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
     },
     [](Leserkontext& k) -> Boolean {
         return Vitronicauspacken(k.bild, k.puffer, k.laenge, k.dateiname, true, k.modus, k.prozent);
     }},
    {"Rawauspacken", B::schwachohneabbruch, {75},
     [](Leserkontext& k) -> Boolean {
         // Code 75 passes false for the flag after the mode. Rohdatenanbieten calls the reader
         // with false as well, once the user has agreed to a raw import.
         return Rawauspacken(k.bild, k.puffer, k.laenge, k.modus, false, k.dateiname, k.prozent, k.vorschau,
                             k.abgebrochen, k.optionen);
     },
     [](Leserkontext& k) -> Boolean {
         // This is the last row that takes part in the trial, as the rows below are all
         // nurladecode. A new reader placed after it would be tried only once raw data has been
         // refused.
         return Rawauspacken(k.bild, k.puffer, k.laenge, k.modus, true, k.dateiname, k.prozent, k.vorschau,
                             k.abgebrochen, k.optionen);
     }},

    // Readers that are called only through a load code; where two readers are
    // named, the second runs only when the first refused the file.
    {"Asciiauspacken", B::nurladecode, {87},
     [](Leserkontext& k) -> Boolean {
         // The row is left out of the trial, so this reader runs only when the user or a caller
         // picks code 87. It therefore needs no second call and does not count towards
         // kProbeanzahl.
         return Asciiauspacken(k.bild, k.puffer, k.laenge, k.datei, k.modus, k.prozent, k.abgebrochen, k.optionen);
     }},
    {"Pdsauspacken", B::nurladecode, {130},
     [](Leserkontext& k) -> Boolean {
         // The or-operator stops at the first success, so Imqauspacken sees the file only after
         // Pdsauspacken has returned false. Both share k.bild and k.puffer, so the second starts
         // from whatever the first left in them. The memory limit is looked up under the row's
         // name and covers both calls.
         return Pdsauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent) ||
                Imqauspacken(k.bild, k.puffer, k.laenge, k.dateiname, k.modus, k.prozent);
     }},
    {"Bmpauspacken", B::nurladecode, {137},
     [](Leserkontext& k) -> Boolean {
         // The same pattern as for code 130: the QuickTime importer is asked only after the BMP
         // reader refused, and it runs under the limit worked out for Bmpauspacken. The flag is
         // false in both calls because a load code was chosen.
         return Bmpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent) ||
                Mitquicktimeauspacken(k.bild, k.puffer, k.laenge, k.datei, k.dateityp, false, k.modus, k.prozent);
     }},
};

// Counts the rows that take part in the trial. The result has to be known at compile time because
// it is the size of the array in kProbetabelle; the filter here and the one that fills the array
// must stay the same.
constexpr std::size_t Probeanzahl() {
    std::size_t n = 0;
    for (const Leserzeile& z : kLeser)
        if (z.bedingung != B::nurladecode) ++n;
    return n;
}
// Ties the list to the constant kProbeanzahl. Adding or removing a row that is tried, or turning
// one into nurladecode, stops the compilation until the constant is adjusted too.
static_assert(Probeanzahl() == std::size_t(kProbeanzahl));

// Counts load codes, not rows, and includes the nurladecode rows. The result is the size of the
// sorted table.
constexpr std::size_t Ladecodeanzahl() {
    std::size_t n = 0;
    // A zero is an unused place of a row's fixed array and is skipped. Gifauspacken with {13, 131}
    // adds 2, Aolartauspacken with {} adds nothing, and Dcrawauspacken adds 7.
    for (const Leserzeile& z : kLeser)
        for (SInt16 code : z.ladecodes)
            if (code != 0) ++n;
    return n;
}

// The trial order: the rows that are tried, in table order.
constexpr auto kProbetabelle = [] {
    // The array has exactly as many places as the loop fills. Were the loop to accept more rows
    // than Probeanzahl counted, the write past the end would be an error at compile time; were it
    // to accept fewer, blank entries with a nil call would remain at the end.
    std::array<Probeeintrag, Probeanzahl()> t{};
    // The index moves on only for a row that is taken, so an entry's place is its position among
    // the tried rows, counted from 0. Pngauspacken, the third row, lands at index 2.
    std::size_t i = 0;
    // A row's second call wins when there is one, else the first serves the trial too.
    // Fax3_auspacken thus enters with the wrapper that passes true, and Pngauspacken with its only
    // wrapper.
    for (const Leserzeile& z : kLeser)
        if (z.bedingung != B::nurladecode)
            t[i++] = Probeeintrag{z.leser, z.bedingung, z.probeaufruf ? z.probeaufruf : z.aufruf};
    return t;
}();

// The load codes with their readers, ordered by code.
constexpr auto kLadecodetabelle = [] {
    // Entries are first collected in list order and sorted afterwards. Each takes the row's first
    // call, never the trial's, and the row's condition is dropped because a chosen code is not
    // subject to it.
    std::array<Ladecodeeintrag, Ladecodeanzahl()> t{};
    std::size_t n = 0;
    // A row with several codes is spread over as many entries, all with the same name and call.
    // The first ones collected are 72, 197, 194, 13 and 131, which is why sorting has to follow.
    for (const Leserzeile& z : kLeser)
        for (SInt16 code : z.ladecodes)
            if (code != 0) t[n++] = Ladecodeeintrag{code, z.leser, z.aufruf};
    // An insertion sort: each entry is swapped towards the front while its code is smaller than
    // its neighbour's. With 72, 194, 197 in place, a 13 passes all three and ends at the front.
    // Equal codes are not swapped, so a duplicate would end up right beside its twin, where
    // Ladecodesgueltig finds it.
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = i; j > 0 && t[j].ladecode < t[j - 1].ladecode; --j) std::swap(t[j], t[j - 1]);
    // From here on the table is constant and in ascending order. Both binary searches, in
    // Ladecodeleser and Ladecodeaufruf, depend on that order.
    return t;
}();

// Checks the finished table and not the rows, since duplicates lie next to each other only after
// sorting. It runs at compile time and costs nothing in the program.
constexpr bool Ladecodesgueltig() {
    for (std::size_t i = 0; i < kLadecodetabelle.size(); ++i) {
        const SInt16 code = kLadecodetabelle[i].ladecode;
        // The bounds are the ones Leserfuerladecode tests before it looks anything up; an entry
        // outside them could not be reached through that function.
        if (code < kErsterladecode || code > kLetzterladecode) return false;
        // Comparing with the entry before is enough in a sorted table. The test i > 0 keeps the
        // first entry from reading in front of the array.
        if (i > 0 && kLadecodetabelle[i - 1].ladecode == code) return false;
    }
    return true;
}
// Giving one code to two rows stops the compilation here. Without this check the binary search
// would return the first of the two, and the other reader would be out of reach by that code.
static_assert(Ladecodesgueltig(), "every load code lies in 3 to 212 and names one reader");

// The most recently created replacement object that still exists, or nil when there is none. Each
// object points to the one before it, so this pointer is the head of a chain. It does not own the
// objects; their constructor and destructor move it.
Leserersatz* g_ersatz = nullptr;

}  // namespace

// Gives the rows as they are written, the nurladecode ones included, without any replacements. The
// span points to static data and stays valid for the whole run of the program.
std::span<const Leserzeile> Lesertabelle() { return kLeser; }

namespace {

// Drawings and documents: their page is as large as they say, whatever their data.
constexpr std::string_view kZeichnungen[] = {
    "Acorndrawauspacken", "Cgmauspacken", "Cvgauspacken", "Djvuauspacken", "Epsfauspacken", "Figauspacken",
    "Gemauspacken", "Hpglauspacken", "Lotuspicauspacken", "Nasametafileauspacken", "Pbb_pba_auspacken",
    "Prnauspacken", "Svgauspacken", "Wmfauspacken", "Wpgauspacken", "Pdfauspacken", "Macdrawauspacken",
    "F_pictauspacken"};

// Compares by the text of the name. A reader renamed in the list but not in kZeichnungen is no
// longer found here and silently falls back to the limit taken from the file's length.
bool Zeichnung(std::string_view leser) {
    // A plain walk through the short list, which needs no order. An empty name, as Ladecodeleser
    // returns for an unknown code, matches nothing and gives false.
    for (std::string_view name : kZeichnungen)
        if (leser == name) return true;
    return false;
}

}  // namespace

// Says what kind of limit the number from Datengrenze is. Both functions ask Zeichnung, so the
// page budget is always paired with renderBudget; Leseraufrufen passes the same name to both and
// installs the pair for the time of the reader's call.
pv::memory::MemoryLimit Grenzart(std::string_view leser) {
    return Zeichnung(leser) ? pv::memory::MemoryLimit::renderBudget : pv::memory::MemoryLimit::fileData;
}

// Works out how much memory a reader may ask for, in three steps: a fixed budget for drawings, 0
// for the readers named in kOhnegrenze, and for the rest an amount that grows with the file. The
// order matters only if a name stood in both lists; the budget would then win.
Size Datengrenze(std::string_view leser, SInt32 laenge) {
    // A drawing of a few hundred bytes can describe a full page, so the file's length says nothing
    // about the memory needed and is ignored here.
    if (Zeichnung(leser)) return kSeitenbudget;
    // Held by memory alone: codecs that code flat areas in next to nothing;
    // readers that weigh their data themselves.
    static constexpr std::string_view kOhnegrenze[] = {
        "Mrsidauspacken", "Xcfauspacken",
        // fax coding and the modern codecs
        "Fax3_auspacken", "C4_auspacken", "Sff_auspacken", "Winfaxauspacken", "Faxstf_auspacken",
        "Faxexpressauspacken", "Calsauspacken", "Webpauspacken", "Heifauspacken", "Jxlauspacken",
        "Ecwauspacken", "Jpeg2000auspacken", "Pngauspacken", "Tiff_auspacken",
        // readers that bound a picture by their own data
        "Sgiauspacken", "Rleauspacken", "Dicomauspacken", "_8bpsauspacken"};
    // 0 stands for no limit from the file's data, not for no memory at all. Such a name still gets
    // MemoryLimit::fileData from Grenzart, as only drawings get the other kind.
    for (std::string_view name : kOhnegrenze)
        if (leser == name) return 0;
    // LZW codes up to 4096 pixels in 12 bits.
    const Size jebyte = leser == "Gifauspacken" ? 16384 : 4096;
    // A base of 64 MB (67,108,864 bytes) keeps tiny files readable. A file of 10,240 bytes gets
    // 10,240 x 4096 + 67,108,864 = 109,051,904 bytes, and as a GIF 10,240 x 16384 + 67,108,864 =
    // 234,881,024. A negative length counts as 0 and leaves just the base, so the limit never
    // falls below it.
    return Size(std::max<SInt32>(laenge, 0)) * jebyte + (Size(64) << 20);
}

// Finds the reader's name for a load code, for the choice of the memory limit. Replacements are
// not consulted: a call put in place by a Leserersatz still runs under the limit of the reader it
// stands in for.
std::string_view Ladecodeleser(SInt16 ladecode) {
    // The search yields the first entry whose code is not below the one asked for. The comparison
    // takes an entry on the left and a bare code on the right, which is the form lower_bound
    // requires.
    const auto eintrag = std::lower_bound(kLadecodetabelle.begin(), kLadecodetabelle.end(), ladecode,
                                          [](const Ladecodeeintrag& e, SInt16 code) { return e.ladecode < code; });
    // A code that is missing lands on its next higher neighbour, so the code has to be compared
    // again: 4 finds the entry for 6 and gives an empty name. The test against end() comes first
    // because a code above 212 finds no entry to look at.
    return eintrag != kLadecodetabelle.end() && eintrag->ladecode == ladecode ? eintrag->leser : std::string_view();
}
// Gives the derived trial order, in which a replaced call does not show. To run a trial with
// replacements in force, the call has to be fetched through Probeaufruf with the index.
std::span<const Probeeintrag> Probetabelle() { return kProbetabelle; }
// Like Probetabelle, this shows the built-in calls only; Ladecodeaufruf is the function that takes
// replacements into account.
std::span<const Ladecodeeintrag> Ladecodetabelle() { return kLadecodetabelle; }

// Gives the call for a trial position counted from 0. Replacements come first, then the table, and
// an index beyond the table gives nil, so the caller can use nil as the end of the list.
Leseraufruf Probeaufruf(std::size_t index) {
    // The walk starts at the newest object and goes back through the older ones. When two objects
    // replace the same position, the one created last decides; an object without an entry for it
    // lets the question pass on.
    for (const Leserersatz* e = g_ersatz; e; e = e->vorher_) {
        // The keys are indexes from 0, as in the trial table. Probeposition has already turned its
        // position from 1 into such an index.
        const auto ersatz = e->positionen_.find(index);
        // Finding the entry is what counts, not its value. A nil stored as the replacement is
        // returned as nil and does not fall through to an older object or the table.
        if (ersatz != e->positionen_.end()) return ersatz->second;
    }
    // The bound is tested only after the replacements, so an object can also supply a call for an
    // index beyond the built-in table.
    return index < kProbetabelle.size() ? kProbetabelle[index].aufruf : nullptr;
}

// The counterpart of Probeaufruf for load codes. Leserfuerladecode calls it after its range check,
// so a nil from here means a code within 3 to 212 that has neither a replacement nor a reader,
// such as 9.
Leseraufruf Ladecodeaufruf(SInt16 ladecode) {
    // The same order as in Probeaufruf: newest object first, and the first entry found wins.
    for (const Leserersatz* e = g_ersatz; e; e = e->vorher_) {
        const auto ersatz = e->ladecodes_.find(ladecode);
        // The replacement need not have a counterpart in the table. An entry for code 9, which no
        // row holds, is returned here just like one for code 72.
        if (ersatz != e->ladecodes_.end()) return ersatz->second;
    }
    // The same search as in Ladecodeleser. The two must agree on the entry, since Leseraufrufen
    // takes the call from one and the limit's name from the other.
    const auto eintrag = std::lower_bound(kLadecodetabelle.begin(), kLadecodetabelle.end(), ladecode,
                                          [](const Ladecodeeintrag& e, SInt16 code) { return e.ladecode < code; });
    // The second comparison turns a near miss into nil. Without it, a code that has no reader
    // would start the reader of the next higher code.
    return eintrag != kLadecodetabelle.end() && eintrag->ladecode == ladecode ? eintrag->aufruf : nullptr;
}

// The object is in force from here on, though it changes nothing until an entry is added. It
// remembers the former head before taking its place, so objects can be nested. Its address is kept
// in g_ersatz, so it has to stay where it is for as long as it is installed.
Leserersatz::Leserersatz() : vorher_(g_ersatz) { g_ersatz = this; }

// Puts the former head back, which drops all of this object's replacements at once. Objects have
// to go in the reverse order of their creation, as local variables in nested scopes do; otherwise
// the chain would be set back to the wrong object.
Leserersatz::~Leserersatz() { g_ersatz = vorher_; }

// Replaces the call at one place of the trial order, counted from 1. It affects that place alone;
// the load codes of the same reader keep their call.
void Leserersatz::Probeposition(int position, Leseraufruf aufruf) {
    // Position 3 is stored under index 2, the place of Pngauspacken. Positions of 0 and below are
    // ignored, which also keeps the subtraction from wrapping round to a huge unsigned index. A
    // second call for the same position overwrites the first.
    if (position >= 1) positionen_[std::size_t(position - 1)] = aufruf;
}

// Replaces the call of one code without checking its range. A code outside 3 to 212 is stored, but
// Leserfuerladecode turns it away before asking for it. The trial position of the same reader is
// not touched.
void Leserersatz::Ladecode(SInt16 ladecode, Leseraufruf aufruf) { ladecodes_[ladecode] = aufruf; }

// Replaces a reader everywhere its name occurs in the two derived tables. For Bmpauspacken that is
// its trial position and the codes 16, 90, 202 and 137, the last from a separate row. A name that
// occurs nowhere changes nothing and is not reported.
void Leserersatz::Leser(std::string_view leser, Leseraufruf aufruf) {
    // The loop does not stop at the first match, so a name that stood at several trial places
    // would be replaced at each of them. The index is used as it is, since it already counts from
    // 0.
    for (std::size_t i = 0; i < kProbetabelle.size(); ++i)
        if (leser == kProbetabelle[i].leser) positionen_[i] = aufruf;
    // Readers that are left out of the trial, such as Asciiauspacken, are reached only by this
    // second loop; those without a load code, such as Heifauspacken, only by the first.
    for (const Ladecodeeintrag& e : kLadecodetabelle)
        if (leser == e.leser) ladecodes_[e.ladecode] = aufruf;
}

}  // namespace pv::fileio::detail
