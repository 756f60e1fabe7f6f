#include "prefs/SaveCodes.h"

#include <iterator>

#include "prefs/SettingsRecords.h"

namespace {

using F = Schreiberform;

constexpr OSType T(const char (&s)[5]) { return FourCC(s); }

// Indexed by code: code, writer, call shape, type after a write, type as a
// target, types that map back, format name, classes.
constexpr Speicherformateintrag kFormate[] = {
    {kOhneformatcode, nullptr, F::keine, 0, 0, {}, 0, 0},
    {kPictcode, "Pictspeichern", F::vorpixel, T("PICT"), T("PICT"), {T("PICT")}, 694,
     kFormatalpha | kFormatvorpixel | kFormatoptionen | kFormatnichtteilbar},
    {kMacpaintcode, "Macpainteinpacken", F::nurpuffer, T("PNTG"), T("PNTG"), {T("PNTG")}, 131, 0},
    {kTiffcode, "Tiffeinpacken", F::standard, T("TIFF"), T("TIFF"), {T("TIFF")}, 130,
     kFormatalpha | kFormatmehrseitig | kFormatmehrbild | kFormatxmp | kFormatoptionen},
    {kGifcode, "Gifeinpacken", F::standard, T("GIFf"), T("GIFf"), {T("GIFf")}, 108,
     kFormatalpha | kFormatmehrbild | kFormatoptionen},
    {kIffcode, "Iffeinpacken", F::standard, T("ILBM"), T("ILBM"), {T("ILBM")}, 107, kFormatoptionen},
    {kPcxcode, "Pcxeinpacken", F::standard, T("PCXx"), T("PCXx"), {T("PCXx")}, 104, 0},
    {kImgcode, "Imgeinpacken", F::standard, T("IMGg"), T("IMGg"), {T("IMGg")}, 124, kFormatoptionen},
    {kStartscreencode, "Startupscreenspeichern", F::vorpixel, T("SCRN"), T("SCRN"), {T("SCRN")}, 693,
     kFormatvorpixel | kFormatoptionen | kFormatnichtteilbar | kFormatohneextras},
    {kBmpcode, "Bmpeinpacken", F::standard, T("BMP "), T("BMP "), {T("BMP ")}, 106, kFormatalpha | kFormatoptionen},
    {kTgacode, "Tgaeinpacken", F::standard, T("TPIC"), T("TPIC"), {T("TPIC")}, 195, kFormatalpha | kFormatoptionen},
    {kJpegcode, "Jfifeinpacken", F::spezial, T("JPEG"), T("JPEG"), {T("JFIF"), T("JPEG")}, 265,
     kFormatxmp | kFormatoptionen},
    {kPhotoshopcode, "_8bpseinpacken", F::standard, T("8BPS"), T("8BPS"), {T("8BIM"), T("8BPS")}, 305,
     kFormatalpha | kFormatxmp | kFormatoptionen},
    {kHpglcode, "Hpgleinpacken", F::standard, T("HPGL"), T("HPGL"), {T("HPGL")}, 271, 0},
    {kEpsfcode, "Epsfeinpacken", F::standard, T("EPSF"), T("EPSF"), {T("EPSF")}, 530, kFormatoptionen},
    {kFilmcode, "Moviesichern", F::vorpixel, T("MooV"), T("MooV"), {T("MooV")}, 696,
     kFormatalpha | kFormaticon | kFormatmehrseitig | kFormatmehrbild | kFormatvorpixel | kFormatoptionen |
     kFormatnichtteilbar},
    {kSuncode, "Suneinpacken", F::standard, T("SUNn"), T("SUNn"), {T("SUNn")}, 251, 0},
    {kPicscode, "Picssichern", F::vorpixel, T("PICS"), T("PICS"), {T("PICS")}, 695,
     kFormatvorpixel | kFormatnichtteilbar},
    {kPictresourcecode, "Pictresourcespeichern", F::vorpixel, T("rsrc"), T("rsrc"), {T("rsrc")}, 694,
     kFormatvorpixel | kFormatoptionen | kFormatnichtteilbar | kFormatohneextras},
    {kPbmcode, "Pbmpgmppmeinpacken", F::standard, T(".PBM"), T(".PBM"), {T(".PBM")}, 254, kFormatoptionen},
    {kPnmcode, "Pbmpgmppmeinpacken", F::standard, T(".PNM"), T(".PNM"), {T(".PNM")}, 246, kFormatoptionen},
    {kPpmcode, "Pbmpgmppmeinpacken", F::standard, T(".PPM"), T(".PPM"), {T(".PPM")}, 245, kFormatoptionen},
    {kSgicode, "Sgieinpacken", F::standard, T("SGI "), T("SGI "), {T("SGI ")}, 328, kFormatalpha | kFormatoptionen},
    {kTrs80code, "Trs80einpacken", F::ohnebild, T("TR80"), T("TR80"), {T("TR80")}, 413, 0},
    {kPpatcode, "Ppateinpacken", F::ohnebild, T("ppat"), T("ppat"), {T("ppat")}, 529, 0},
    {kSoftimagecode, "Softimageeinpacken", F::standard, T("SOFT"), T("SOFT"), {T("SOFT")}, 438, kFormatalpha},
    {kPngcode, "Pngeinpacken", F::standard, T("PNGf"), T("PNGf"), {T("PNGf")}, 433,
     kFormatalpha | kFormatxmp | kFormatoptionen},
    {kPalettencode, "Palettesichern", F::spezial, T("PALl"), T("PALl"), {T("PALl")}, 243, kFormatohneextras},
    {kRawcode, "Raweinpacken", F::standard, T("RAW "), T("RAW "), {T("RAW ")}, 458, kFormatalpha | kFormatoptionen},
    {kPsioncode, "Psioneinpacken", F::standard, T("PSIO"), T("PSIO"), {T("PSIO")}, 460, 0},
    {kWmfcode, "Wmfeinpacken", F::standard, T("WMF "), T("WMF "), {T("WMF ")}, 347, kFormatoptionen},
    {kXwdcode, "Xwdeinpacken", F::standard, T("XWDd"), T("XWDd"), {T("XWDd")}, 343, 0},
    {kXbmcode, "Xbmeinpacken", F::standard, T("XBM "), T("XBM "), {T("XBM ")}, 284, kFormatoptionen},
    {kXpmcode, "Xpmeinpacken", F::standard, T("XPM "), T("XPM "), {T("XPM ")}, 290, 0},
    {kClippingcode, "Pictresourcespeichern", F::vorpixel, T("rsrc"), T("clpp"), {T("clpp")}, 694,
     kFormatvorpixel | kFormatoptionen | kFormatohneextras},
    {kAsciicode, "Asciieinpacken", F::standard, T("TEXT"), T("TEXT"), {T("TEXT")}, 543, kFormatoptionen},
    {kPaccode, "Paceinpacken", F::nurpuffer, T("STAD"), T("STAD"), {T("STAD")}, 117, 0},
    {kIcocode, "Icoeinpacken", F::standard, T("ICO "), T("ICO "), {T("ICO ")}, 288, kFormatalpha | kFormaticon},
    {kRtfcode, "Rtfeinpacken", F::ohnebild, T("RTF "), T("RTF "), {T("RTF ")}, 554, 0},
    {kVpbcode, "Vpbeinpacken", F::standard, T("VPB "), T("VPB "), {T("VPB ")}, 542, kFormatoptionen},
    {kIconwandcode, "Iconwandeinpacken", F::standard, 0, T("WAND"), {}, 0, kFormatnameunveraendert | kFormatoptionen},
    {kMbmcode, "Psion_mbm_einpacken", F::standard, T("MBM "), T("MBM "), {T("MBM ")}, 602, kFormatoptionen},
    {kXfacecode, "Xfaceeinpacken", F::ohnebild, T("TEXT"), T("TEXT"), {T("XFAC")}, 629, 0},
    {kPalmcode, "Palmeinpacken", F::spezial, 0, T("PDB "),
     {T("PDB "), T("KSic"), T("TlPt"), T("MkLG"), T("MkCF"), T("Foto")}, 0,
     kFormatoptionen},
    {kSlicecode, "Sliceeinpacken", F::standard, 0, T("SLIC"), {T("SLIC")}, 0,
     kFormatnameunveraendert | kFormatohneextras | kFormatoptionen | kFormatnichtteilbar},
    {kIsscode, "Iss_einpacken", F::ohnegroesse, T("ISS "), T("ISS "), {T("ISS ")}, 688, 0},
    {kCelcode, "Cel_einpacken", F::standard, T("CEL "), T("CEL "), {T("CEL ")}, 512, kFormatoptionen},
    {kWbmpcode, "Wbmpeinpacken", F::ohnebild, T("WBMP"), T("WBMP"), {T("WBMP")}, 701, 0},
    {kPgccode, "Pgceinpacken", F::nurpuffer, T("PGCF"), T("PGCF"), {T("PGCF")}, 702, 0},
    {kNggcode, "Handyeinpacken", F::standard, T("NGGC"), T("NGGC"), {T("NGGC")}, 705, 0},
    {kNolcode, "Handyeinpacken", F::standard, T("NOL "), T("NOL "), {T("NOL ")}, 705, kFormatoptionen},
    {kJifcode, "Gifeinpacken", F::standard, T("JIFf"), T("JIFf"), {T("JIFf")}, 713,
     kFormatalpha | kFormatmehrbild | kFormatoptionen},
    {kBldcode, "Bldeinpacken", F::nurpuffer, T("BLD "), T("BLD "), {T("BLD ")}, 567, kFormatoptionen},
    {kTclcode, "Tcleinpacken", F::standard, T("TCLl"), T("TCLl"), {T("TCLl")}, 728, 0},
    {kPictdateiresourcecode, "Pictresourcespeichern", F::vorpixel, T("PICT"), T("RSRC"), {T("RSRC")}, 694,
     kFormatvorpixel | kFormatohneextras},
    {kBumcode, "Pictspeichern", F::vorpixel, T(".bMp"), T(".bMp"), {T(".bMp")}, 732, kFormatvorpixel},
    {kElectricimagecode, "Electricimageeinpacken", F::spezial, T("EIDI"), T("EIDI"), {T("EIDI")}, 622, kFormatoptionen},
    {kLwfcode, "Lwfeinpacken", F::ohnebild, T("lwfF"), T("lwfF"), {T("lwfF")}, 741, kFormatoptionen},
    {kOrdnersymbolcode, "Foldericoneinpacken", F::spezial, T("fool"), 0, {T("fool"), T("icl8")}, 753,
     kFormatohneextras},
    {kCurcode, "Icoeinpacken", F::standard, T("CUR "), T("CUR "), {T("CUR ")}, 752, 0},
    {kWbincode, "Wbineinpacken", F::ohnebild, T("WBIN"), T("WBIN"), {T("WBIN")}, 768, 0},
    {kSwfcode, "Swfeinpacken", F::standard, T("SWFL"), T("SWFL"), {T("SWFL")}, 783, kFormatoptionen},
    {kCsourcecode, "Csourceeinpacken", F::standard, T("TEXT"), T("TEXT"), {}, 797, 0},
    {kLogocode, "Logoeinpacken", F::ohnebild, T("logo"), T("logo"), {T("logo")}, 799, 0},
    {kCicncode, "Cicnspeichern", F::spezial, T("cicn"), T("cicn"), {T("cicn")}, 802, kFormaticon},
    {kYuvcode, "Yuveinpacken", F::standard, T(".YUV"), T(".YUV"), {T(".YUV")}, 804, kFormatoptionen},
    {kPcdcode, "Pcdeinpacken", F::standard, T("PCDI"), T("PCDI"), {}, 469, 0},
    {kPgpfcode, "Pgpfeinpacken", F::spezial, T("IMVS"), T("IMVS"), {T("IMVS")}, 800, kFormatoptionen},
    {kImcode, "Imeinpacken", F::ohnebild, T(".IM "), T(".IM "), {T(".IM ")}, 821, 0},
    {kJpeg2000code, "Jpeg2000einpacken", F::standard, T("jp2 "), T("jp2 "), {T("jp2 ")}, 807,
     kFormatalpha | kFormatxmp | kFormatoptionen},
    {kCiscocode, "Ciscoeinpacken", F::ohnebild, T("TEXT"), T("TEXT"), {}, 837, 0},
    {kOtacode, "Otaeinpacken", F::spezial, T(".OTA"), T(".OTA"), {T(".OTA")}, 846, 0},
    {kSvgcode, "Svgeinpacken", F::spezial, T("svg "), T("svg "), {T("svg ")}, 857, kFormatoptionen},
    {kPdfcode, "Pdfeinpacken", F::standard, T("PDF "), T("PDF "), {T("PDF ")}, 838,
     kFormatmehrseitig | kFormatmehrbild},
    {kEcwcode, "Ecweinpacken", F::standard, T(".ECW"), T(".ECW"), {T(".ECW")}, 865, 0},
    {kRsbcode, "Rsbsichern", F::ohnebild, T(".RSB"), T(".RSB"), {T(".RSB")}, 989, kFormatoptionen},
    {kFitscode, "Fitseinpacken", F::standard, T("FITS"), T("FITS"), {T("FITS")}, 321, 0},
    {kDdscode, "Ddseinpacken", F::standard, T(".dds"), T(".dds"), {T(".dds")}, 893, kFormatalpha | kFormatoptionen},
    {kFaviconcode, "Faviconeinpacken", F::standard, T("ICO "), 0, {}, 0,
     kFormatalpha | kFormaticon | kFormatnameunveraendert},
    {kBytearraycode, "Ndagbaeinpacken", F::standard, T(".h  "), T(".h  "), {T(".h  ")}, 0,
     kFormatnameunveraendert | kFormatoptionen},
    {kIcnscode, "Foldericoneinpacken", F::spezial, T("icns"), T("icns"), {T("icns")}, 753,
     kFormatalpha | kFormaticon | kFormatohneextras},
    {kIblcode, "Ibl_qtl_einpacken", F::standard, T(".IBL"), 0, {T(".IBL")}, 1216, kFormatalpha},
    {kQtlcode, "Ibl_qtl_einpacken", F::standard, T(".QTL"), 0, {T(".QTL")}, 1216, kFormatalpha},
    {kWebclipcode, "Webclipeinpacken", F::standard, T("ipho"), 0, {}, 1217, kFormatoptionen},
    {kT2bcode, "T2beinpacken", F::standard, T(".T2B"), 0, {T(".T2B")}, 1237, 0},
};
static_assert(std::size(kFormate) == kSpeicherformatmax + 1);
static_assert(kSpeicherformatmax == kSaveformatCount);

constexpr bool Tabellegeordnet() {
    for (SInt16 i = 0; i <= kSpeicherformatmax; ++i)
        if (kFormate[i].code != i) return false;
    return true;
}
static_assert(Tabellegeordnet(), "the save-code table is indexed by its codes");

constexpr bool Lesetypeneindeutig() {
    for (SInt16 i = 0; i <= kSpeicherformatmax; ++i)
        for (OSType typ : kFormate[i].lesetypen)
            for (SInt16 j = 0; typ != 0 && j <= kSpeicherformatmax; ++j)
                for (OSType anderer : kFormate[j].lesetypen)
                    if (anderer == typ && (j != i)) return false;
    return true;
}
static_assert(Lesetypeneindeutig(), "each file type maps back to one code only");

}  // namespace

const Speicherformateintrag& Speicherformateintragholen(SInt16 code) {
    if (code < 0 || code > kSpeicherformatmax) code = 0;
    return kFormate[code];
}

bool Speicherformathatklasse(SInt16 code, UInt16 klasse) {
    return (Speicherformateintragholen(code).klassen & klasse) != 0;
}
