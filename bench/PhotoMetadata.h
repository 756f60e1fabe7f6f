// The metadata a photo manager gives the photographs it exports, put into a
// benchmark's JPEG: an EXIF block (camera, lens, exposure, dates,
// orientation 1 and a thumbnail), an sRGB ICC profile and an XMP packet of
// about 36 KB (a few hundred dc:subject keywords with their hierarchy, an
// xmpMM:History of about a hundred steps and the develop settings of the
// crs: namespace). The packet is written by the benchmark as an XMP file,
// everything is put into the picture by exiftool.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace pvbench::photo {

// Serves as the first word of AddMetadata's second command. When it can't be started, Run returns
// false and so does AddMetadata.
inline constexpr const char* kExiftool = "/usr/bin/exiftool";
// libgs-common's sRGB profile (scripts/setup installs the package).
inline constexpr const char* kSrgbProfile = "/usr/share/color/icc/ghostscript/srgb.icc";

// The packet: `keywords` keywords (the first forty also as hierarchical
// subjects), `history` history steps; 36 KiB with the defaults. The same
// text on every run.
inline std::string XmpPacket(int keywords = 240, int history = 100) {
    // XmpPacket indexes this table with i % 10, so the 10 is tied to the ten entries: a shorter
    // table would be read past its end, and added entries would never be picked.
    static const char* const kTopics[] = {"people", "places", "nature", "events", "objects", "animals",
                                          "architecture", "travel", "family", "season"};
    // Indexed with (i / 10) % 20, so the same tie holds for these twenty words. From keyword 200
    // on they start again with "harbour"; the running number in each keyword keeps the texts
    // distinct.
    static const char* const kWords[] = {"harbour", "mountain", "river", "market", "garden", "bridge", "forest",
                                         "festival", "portrait", "street", "lake", "castle", "beach", "meadow",
                                         "village", "station", "tower", "valley", "island", "square"};
    std::string s;
    // Room for the default packet in one allocation. It is no limit: with more keywords or steps
    // the string simply grows.
    s.reserve(40000);
    // The three bytes in begin are the UTF-8 byte order mark, which tells a reader the packet's
    // encoding. The rdf:Description start tag is still open after this literal, because the
    // develop settings follow as further attributes; child elements can only be appended once the
    // tag is closed below. Every prefix used further down (dc, lr, crs, xmpMM, stEvt) is declared
    // here.
    s += "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Photo catalogue 7.4\">\n"
         " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
         "  <rdf:Description rdf:about=\"\"\n"
         "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
         "    xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"\n"
         "    xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"\n"
         "    xmlns:aux=\"http://ns.adobe.com/exif/1.0/aux/\"\n"
         "    xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\"\n"
         "    xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\"\n"
         "    xmlns:stEvt=\"http://ns.adobe.com/xap/1.0/sType/ResourceEvent#\"\n"
         "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
         "    xmlns:lr=\"http://ns.adobe.com/lightroom/1.0/\"\n"
         "    xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\"\n"
         "   xmp:CreatorTool=\"Photo catalogue 7.4 (Linux)\"\n"
         "   xmp:CreateDate=\"2026-06-14T16:42:07.25\"\n"
         "   xmp:ModifyDate=\"2026-11-02T09:15:33+01:00\"\n"
         "   xmp:MetadataDate=\"2026-11-02T09:15:33+01:00\"\n"
         "   xmp:Rating=\"4\"\n"
         "   xmp:Label=\"Green\"\n"
         "   tiff:Make=\"Example Camera Works\"\n"
         "   tiff:Model=\"EC-12 Mark II\"\n"
         "   exif:ExposureTime=\"1/250\"\n"
         "   exif:FNumber=\"56/10\"\n"
         "   exif:ExposureProgram=\"2\"\n"
         "   exif:FocalLength=\"350/10\"\n"
         "   exif:DateTimeOriginal=\"2026-06-14T16:42:07.25\"\n"
         "   aux:Lens=\"EC 35mm F1.8\"\n"
         "   aux:SerialNumber=\"0412345678\"\n"
         "   photoshop:DateCreated=\"2026-06-14T16:42:07.25\"\n"
         "   photoshop:City=\"Harbour Town\"\n"
         "   photoshop:Country=\"Example Land\"\n"
         "   xmpMM:DocumentID=\"xmp.did:5f0c2d1e-7a44-4b6e-9c1d-2e3f4a5b6c7d\"\n"
         "   xmpMM:OriginalDocumentID=\"5F0C2D1E7A444B6E9C1D2E3F4A5B6C7D\"\n"
         "   xmpMM:InstanceID=\"xmp.iid:9a8b7c6d-5e4f-4321-8765-43210fedcba9\"\n";
    // The develop settings, as the catalogue writes them: one attribute each.
    static const char* const kSettings[] = {
        "Version=\"15.4\"", "ProcessVersion=\"11.0\"", "WhiteBalance=\"As Shot\"", "Temperature=\"5450\"",
        "Tint=\"+8\"", "Exposure2012=\"+0.35\"", "Contrast2012=\"+12\"", "Highlights2012=\"-48\"",
        "Shadows2012=\"+36\"", "Whites2012=\"+14\"", "Blacks2012=\"-9\"", "Texture=\"+10\"", "Clarity2012=\"+18\"",
        "Dehaze=\"+6\"", "Vibrance=\"+22\"", "Saturation=\"0\"", "ParametricShadows=\"0\"",
        "ParametricDarks=\"0\"", "ParametricLights=\"0\"", "ParametricHighlights=\"0\"",
        "ParametricShadowSplit=\"25\"", "ParametricMidtoneSplit=\"50\"", "ParametricHighlightSplit=\"75\"",
        "Sharpness=\"40\"", "SharpenRadius=\"+1.0\"", "SharpenDetail=\"25\"", "SharpenEdgeMasking=\"0\"",
        "LuminanceSmoothing=\"12\"", "ColorNoiseReduction=\"25\"", "ColorNoiseReductionDetail=\"50\"",
        "ColorNoiseReductionSmoothness=\"50\"", "HueAdjustmentRed=\"0\"", "HueAdjustmentOrange=\"-4\"",
        "HueAdjustmentYellow=\"0\"", "HueAdjustmentGreen=\"+6\"", "HueAdjustmentAqua=\"0\"",
        "HueAdjustmentBlue=\"-3\"", "HueAdjustmentPurple=\"0\"", "HueAdjustmentMagenta=\"0\"",
        "SaturationAdjustmentRed=\"0\"", "SaturationAdjustmentOrange=\"+5\"", "SaturationAdjustmentYellow=\"0\"",
        "SaturationAdjustmentGreen=\"-8\"", "SaturationAdjustmentAqua=\"0\"", "SaturationAdjustmentBlue=\"+10\"",
        "SaturationAdjustmentPurple=\"0\"", "SaturationAdjustmentMagenta=\"0\"", "LuminanceAdjustmentRed=\"0\"",
        "LuminanceAdjustmentOrange=\"+7\"", "LuminanceAdjustmentYellow=\"0\"", "LuminanceAdjustmentGreen=\"0\"",
        "LuminanceAdjustmentAqua=\"0\"", "LuminanceAdjustmentBlue=\"-12\"", "LuminanceAdjustmentPurple=\"0\"",
        "LuminanceAdjustmentMagenta=\"0\"", "SplitToningShadowHue=\"0\"", "SplitToningShadowSaturation=\"0\"",
        "SplitToningHighlightHue=\"0\"", "SplitToningHighlightSaturation=\"0\"", "SplitToningBalance=\"0\"",
        "ColorGradeMidtoneHue=\"0\"", "ColorGradeMidtoneSat=\"0\"", "ColorGradeShadowLum=\"0\"",
        "ColorGradeMidtoneLum=\"0\"", "ColorGradeHighlightLum=\"0\"", "ColorGradeBlending=\"50\"",
        "ColorGradeGlobalHue=\"0\"", "ColorGradeGlobalSat=\"0\"", "ColorGradeGlobalLum=\"0\"",
        "AutoLateralCA=\"1\"", "LensProfileEnable=\"1\"", "LensManualDistortionAmount=\"0\"",
        "VignetteAmount=\"0\"", "DefringePurpleAmount=\"0\"", "DefringeGreenAmount=\"0\"",
        "PerspectiveVertical=\"0\"", "PerspectiveHorizontal=\"0\"", "PerspectiveRotate=\"0.0\"",
        "PerspectiveScale=\"100\"", "PerspectiveAspect=\"0\"", "PerspectiveUpright=\"0\"", "AutoLateralCA=\"1\"",
        "GrainAmount=\"0\"", "PostCropVignetteAmount=\"-8\"", "PostCropVignetteMidpoint=\"50\"",
        "PostCropVignetteFeather=\"50\"", "PostCropVignetteRoundness=\"0\"", "PostCropVignetteStyle=\"1\"",
        "PostCropVignetteHighlightContrast=\"0\"", "ShadowTint=\"0\"", "RedHue=\"0\"", "RedSaturation=\"0\"",
        "GreenHue=\"0\"", "GreenSaturation=\"0\"", "BlueHue=\"0\"", "BlueSaturation=\"0\"",
        "ConvertToGrayscale=\"False\"", "OverrideLookVignette=\"False\"", "ToneCurveName2012=\"Linear\"",
        "CameraProfile=\"Camera Standard\"", "CameraProfileDigest=\"3DA8CE4A626CE36A1D0C55BF157793C9\"",
        "HasSettings=\"True\"", "CropTop=\"0.0213\"", "CropLeft=\"0.0154\"", "CropBottom=\"0.9871\"",
        "CropRight=\"0.9902\"", "CropAngle=\"0.42\"", "CropConstrainToWarp=\"0\"", "HasCrop=\"True\"",
        "AlreadyApplied=\"True\""};
    // An attribute may be given once: the repeated one is left out.
    std::vector<std::string> seen;
    // The first of several equal names wins. AutoLateralCA is listed twice, and its second entry
    // is skipped: XML forbids a repeated attribute in one tag, and a parser would reject the whole
    // packet.
    for (const char* setting : kSettings) {
        // Takes the characters before '=' as the name, so each entry needs an '='. Without one,
        // find gives npos and the string constructor throws.
        const std::string name(setting, std::string(setting).find('='));
        bool dup = false;
        // Whole names are compared, not beginnings, so CameraProfile and CameraProfileDigest both
        // stay.
        for (const std::string& n : seen) dup = dup || n == name;
        if (dup) continue;
        seen.push_back(name);
        s += "   crs:";
        s += setting;
        s += '\n';
    }
    // Ends the rdf:Description start tag. Attributes have to be added before this point, elements
    // after it.
    s += "   >\n";
    s += "   <dc:format>image/jpeg</dc:format>\n";
    s += "   <dc:creator><rdf:Seq><rdf:li>A. Photographer</rdf:li></rdf:Seq></dc:creator>\n";
    s += "   <dc:rights><rdf:Alt><rdf:li xml:lang=\"x-default\">All rights reserved</rdf:li></rdf:Alt></dc:rights>\n";
    s += "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Evening at the harbour</rdf:li></rdf:Alt></dc:title>\n";
    s += "   <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">Boats at the pier in the last light of a "
         "summer day, seen from the old bridge.</rdf:li></rdf:Alt></dc:description>\n";
    std::vector<std::string> names, paths;
    // The topic changes with every keyword, the word with every tenth. For i = 23 the topic is
    // kTopics[3], "events", and the word kWords[2], "river", which gives the keyword "river 24"
    // and the path "events|river|river 24".
    for (int i = 0; i < keywords; ++i) {
        const char* topic = kTopics[i % 10];
        const char* word = kWords[(i / 10) % 20];
        const std::string n = std::string(word) + " " + std::to_string(i + 1);
        names.push_back(n);
        // The first forty keywords cover the words "harbour" to "market", each under all ten
        // topics. The '|' separates the levels of the hierarchy.
        if (i < 40) paths.push_back(std::string(topic) + "|" + word + "|" + n);
    }
    s += "   <dc:subject>\n    <rdf:Bag>\n";
    // The text goes in without XML escaping, so the topics and words above must contain no '&' or
    // '<'.
    for (const std::string& n : names) s += "     <rdf:li>" + n + "</rdf:li>\n";
    s += "    </rdf:Bag>\n   </dc:subject>\n";
    s += "   <lr:hierarchicalSubject>\n    <rdf:Bag>\n";
    for (const std::string& p : paths) s += "     <rdf:li>" + p + "</rdf:li>\n";
    s += "    </rdf:Bag>\n   </lr:hierarchicalSubject>\n";
    s += "   <crs:ToneCurvePV2012>\n    <rdf:Seq>\n";
    // Eight points on the diagonal, 0 to 224 in steps of 32. The next step would be 256, beyond
    // the range, so the end point 255 is appended separately; together the nine points leave the
    // tones unchanged.
    for (int x = 0; x <= 255; x += 32) s += "     <rdf:li>" + std::to_string(x) + ", " + std::to_string(x) + "</rdf:li>\n";
    s += "     <rdf:li>255, 255</rdf:li>\n    </rdf:Seq>\n   </crs:ToneCurvePV2012>\n";
    s += "   <xmpMM:History>\n    <rdf:Seq>\n";
    // Everything in a step is computed from i, with no clock or random source, which keeps the
    // packet identical between runs.
    for (int i = 0; i < history; ++i) {
        char step[512];
        // Every fifth step (i = 4, 9, 14, ...) is a "derived" one with "/" as its changed part.
        // The others are "saved", and those with i divisible by 3 list "/metadata;/" instead of
        // "/metadata".
        const bool derived = i % 5 == 4;
        // For i = 4 the time is 2026-06-05T12:28:52+01:00 and the ID starts
        // 82d82d81-0094-402c-8034. The fixed 4 and 8 give the ID the form of a random UUID. The
        // first group wraps at 32 bits but still differs from step to step, as its multiplier is
        // odd. Days stay within 1 to 28, so they exist in any month; the month is 6 + i / 20,
        // which stays within the year up to i = 139. A line longer than the buffer would be cut
        // and lose its closing "/>".
        std::snprintf(step, sizeof step,
                      "     <rdf:li stEvt:action=\"%s\" stEvt:instanceID=\"xmp.iid:%08x-%04x-4%03x-8%03x-%012x\""
                      " stEvt:when=\"2026-%02d-%02dT%02d:%02d:%02d+01:00\""
                      " stEvt:softwareAgent=\"Photo catalogue 7.%d (Linux)\" stEvt:changed=\"%s\"/>\n",
                      derived ? "derived" : "saved", 0x1a2b3c4du * unsigned(i + 1), (i * 37) & 0xffff,
                      (i * 11) & 0xfff, (i * 13) & 0xfff, 0x5e6f7a8bu + unsigned(i) * 977u, 6 + i / 20,
                      1 + i % 28, 8 + i % 12, (i * 7) % 60, (i * 13) % 60, i / 25,
                      derived ? "/" : (i % 3 ? "/metadata" : "/metadata;/"));
        s += step;
    }
    s += "    </rdf:Seq>\n   </xmpMM:History>\n";
    // Closes the elements in reverse order of opening. The "w" in the trailer marks the packet as
    // one that may be edited in place.
    s += "  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
    return s;
}

// Gives the JPEG at `jpeg` the photo manager's metadata: the EXIF block
// with a thumbnail, the sRGB profile and, with `xmp`, the packet from the
// XMP file at `xmpFile`. `work` is a folder for the thumbnail.
inline bool AddMetadata(const std::filesystem::path& jpeg, const std::filesystem::path& work,
                        const std::filesystem::path* xmpFile) {
    const std::filesystem::path thumb = work / "thumbnail.jpg";
    // The size is a box that the thumbnail fits into with its proportions kept: 6000 x 4000
    // becomes 160 x 107. A failure here returns before the JPEG itself has been touched.
    if (!Run({"/usr/bin/convert", jpeg.string(), "-thumbnail", "160x120", "-strip", "-quality", "75", thumb.string()},
             nullptr, {}, true))
        return false;
    // With -n the values are taken as raw numbers, such as Orientation 1 or Flash 16, not as
    // descriptive text. The form "<=" reads a tag's value from a file. Without
    // -overwrite_original, exiftool would leave a backup copy beside the picture. Exposure,
    // aperture, focal length and dates match those in XmpPacket (0.004 is 1/250, 5.6 is 56/10), so
    // change them in both places.
    std::vector<std::string> args = {kExiftool, "-q", "-q", "-overwrite_original", "-n",
                                     "-EXIF:Make=Example Camera Works", "-EXIF:Model=EC-12 Mark II",
                                     "-EXIF:Orientation=1", "-EXIF:DateTimeOriginal=2026:06:14 16:42:07",
                                     "-EXIF:CreateDate=2026:06:14 16:42:07", "-EXIF:ModifyDate=2026:11:02 09:15:33",
                                     "-EXIF:SubSecTimeOriginal=25", "-EXIF:ExposureTime=0.004", "-EXIF:FNumber=5.6",
                                     "-EXIF:ISO=200", "-EXIF:ExposureProgram=2", "-EXIF:FocalLength=35",
                                     "-EXIF:Flash=16", "-EXIF:WhiteBalance=0", "-EXIF:ColorSpace=1",
                                     "-EXIF:LensModel=EC 35mm F1.8", "-EXIF:Software=Photo catalogue 7.4 (Linux)",
                                     "-EXIF:Artist=A. Photographer", "-EXIF:Copyright=All rights reserved",
                                     "-EXIF:XResolution=240", "-EXIF:YResolution=240", "-EXIF:ResolutionUnit=2",
                                     "-ThumbnailImage<=" + thumb.string(), std::string("-ICC_Profile<=") + kSrgbProfile};
    // Copies the file in as a whole block; it has to be written before this call. With a null
    // pointer no XMP is added, since the other tags name the EXIF group explicitly.
    if (xmpFile) args.push_back("-XMP<=" + xmpFile->string());
    args.push_back(jpeg.string());
    // The result is kept rather than returned at once, so that the thumbnail, which exiftool reads
    // during this run, is removed after success and failure alike.
    const bool ok = Run(args, nullptr, {}, true);
    std::filesystem::remove(thumb);
    return ok;
}

}  // namespace pvbench::photo
