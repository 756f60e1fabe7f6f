/*
 * Bridges a filter service to fixed-size records: lists the filters of a category, turns a
 * filter's textual parameter description into parameter blocks, and runs a filter and draws its
 * result. Each entry point fetches its own function from pv::services::Tools() and gives an empty
 * result or false when that function is not set. The description passes through
 * ParseFilterDescription, which cuts the text into byte fields; the chosen values later come back
 * to the service as key and text pairs, images separately. No state is kept between calls.
 */
#include "bridges/PrvCoreImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/UpperServices.h"
#include "platform/text/TextEncoding.h"

namespace {

bool Leerzeichen(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text into a field of `groesse` bytes, NUL-terminated when shorter.
void Feld(UInt8* ziel, std::size_t groesse, std::string_view text) {
    const std::size_t n = std::min(text.size(), groesse);
    std::memcpy(ziel, text.data(), n);
    if (n < groesse) ziel[n] = 0;
}

// Writes at most 63 UTF-16 units and a zero, so the target needs room for 64.
void Einheiten(UInt16* ziel, const std::string& utf8) {
    const std::u16string u = pv::text::Utf8ToUtf16(utf8);
    const std::size_t n = std::min<std::size_t>(u.size(), 63);
    for (std::size_t i = 0; i < n; ++i) ziel[i] = UInt16(u[i]);
    ziel[n] = 0;
}

}  // namespace

namespace pv::bridges {

// Returns the number of blocks filled. Blocks are not cleared here: entries the text does not
// supply keep what the caller had in them.
SInt32 ParseFilterDescription(std::u16string_view beschreibung, const std::vector<std::string>& schluessel,
                              SInt32 hoechstens, PrvFilterParamInfo* bloecke, bool log) {
    if (!bloecke || hoechstens <= 0) return 0;
    std::string text;
    const std::size_t laenge = std::min(beschreibung.size(), kPrvFilterDescriptionSize - 1);
    text.reserve(laenge);
    // One byte per UTF-16 unit: the low byte is kept, so a unit above 0xFF loses its high byte.
    for (std::size_t i = 0; i < laenge; ++i) text += char(UInt8(beschreibung[i]));
    if (log) std::fprintf(stderr, "PVFilterGetInputParameters: dictionary\n%s\n", text.c_str());
    SInt32 anzahl = 0;
    // Limits the keys looked at, not the blocks filled: with hoechstens 3 and inputImage among the
    // first three keys, at most two blocks are used.
    const std::size_t n = std::min(std::size_t(hoechstens), schluessel.size());
    for (std::size_t k = 0; k < n; ++k) {
        const std::string& s = schluessel[k];
        if (s.empty()) continue;
        const std::size_t stelle = text.find(s);
        if (stelle == std::string::npos || stelle == 0) continue;
        if (s == "inputImage") {
            // The image input takes no block of its own; it only sets a flag in the first block,
            // even when the returned count is 0.
            bloecke[0].bytes[kPrvFilterImageFlagOffset] = kPrvFilterTakesImage;
            continue;
        }
        UInt8* block = bloecke[anzahl].bytes;
        Feld(block + kPrvFilterKeyOffset, kPrvFilterFieldSize - 1, s);
        // Ends a key that was cut to the field, where Feld writes no terminator.
        block[kPrvFilterKeyOffset + std::min(s.size(), kPrvFilterFieldSize - 1)] = 0;
        // Counted before the braces are looked for, so a key without a section still has its
        // block.
        ++anzahl;
        const std::size_t auf = text.find('{', stelle);
        if (auf == std::string::npos) continue;
        // The section ends at the first closing brace, or at the end of the text when the
        // description was cut short.
        std::size_t zu = text.find('}', auf + 1);
        if (zu == std::string::npos) zu = text.size();
        std::size_t i = auf + 1;
        // For "{ a = 1; }" the name is "a", the blanks and "=" are skipped, the value is "1", and
        // the next round stops at the brace.
        for (int j = 0; j < kPrvFilterEntries; ++j) {
            while (i < zu && Leerzeichen(text[i])) ++i;
            if (i >= zu) break;
            const std::size_t nameanfang = i;
            while (i < zu && text[i] != ' ' && text[i] != '=') ++i;
            const std::string_view name(text.data() + nameanfang, i - nameanfang);
            while (i < zu && (text[i] == ' ' || text[i] == '=')) ++i;
            const std::size_t wertanfang = i;
            while (i < zu && text[i] != ';') ++i;
            if (i >= zu) break;  // an entry without its ";" ends the section
            const std::string_view wert(text.data() + wertanfang, i - wertanfang);
            Feld(block + 256 * std::size_t(j), kPrvFilterFieldSize, name);
            Feld(block + 256 * std::size_t(j) + kPrvFilterFieldSize, kPrvFilterFieldSize, wert);
            if (log)
                std::fprintf(stderr, "Input: %.*s = %.*s\n", int(std::min<std::size_t>(name.size(), 128)), name.data(),
                            int(std::min<std::size_t>(wert.size(), 128)), wert.data());
            ++i;
        }
    }
    if (log) std::fflush(stderr);
    return anzahl;
}

}  // namespace pv::bridges

void PrvGetCoreImageFilters(SInt32 kategorie, SInt32& anzahl, PrvFilterNameRec* records, SInt32 kapazitaet) {
    anzahl = 0;
    auto liste = pv::services::Tools().Builtinfilterlist;
    if (!liste || !records || kapazitaet <= 0 || kategorie < 0 || kategorie > 11) return;
    std::vector<std::string> namen, lokal;
    liste(kategorie, namen, lokal);
    for (std::size_t i = 0; i < namen.size() && anzahl < kapazitaet; ++i) {
        PrvFilterNameRec& r = records[anzahl++];
        Einheiten(r.units, namen[i]);
        // The second half of the record takes the localized name, or the plain one when that list
        // is shorter.
        Einheiten(r.units + 64, i < lokal.size() ? lokal[i] : namen[i]);
    }
}

void PVFilterGetInputParameters(const char* name, SInt32& anzahl, PrvFilterParamInfo* bloecke, bool log,
                                SInt32 hoechstens) {
    anzahl = 0;
    auto beschreiben = pv::services::Tools().Builtinfilterdescription;
    if (!beschreiben || !name) return;
    std::vector<std::string> schluessel;
    std::string beschreibung;
    if (!beschreiben(name, schluessel, beschreibung)) return;
    anzahl = pv::bridges::ParseFilterDescription(pv::text::Utf8ToUtf16(beschreibung), schluessel, hoechstens, bloecke,
                                                 log);
}

// Returns true only when an output was drawn. The output image is released here; the input and
// parameter images are not.
bool PVPreviewFilter(const char* name, CGImageRef eingabe, CGContextRef kontext, SInt32 x, SInt32 y, SInt32 breite,
                     SInt32 hoehe, SInt32 anzahl, const PrvFilterParamValue* werte, bool log) {
    auto anwenden = pv::services::Tools().Builtinfilterapply;
    if (log) std::fprintf(stderr, "PVPreviewFilter\nCount: %ld \n", long(anzahl));
    std::vector<std::pair<std::string, std::string>> texte;
    std::vector<std::pair<std::string, CGImageRef>> bilder;
    bool fehler = false;
    for (SInt32 i = 0; i < anzahl && werte; ++i) {
        const PrvFilterParamValue& w = werte[i];
        switch (w.kind) {
            case 0: {
                // Numbers arrive in hundredths: 150 is passed on as 1.5. Seventeen digits keep the
                // double exact.
                const double zahl = w.number / 100.0;
                char puffer[64];
                std::snprintf(puffer, sizeof puffer, "%.17g", zahl);
                texte.emplace_back(w.key, puffer);
                if (log) std::fprintf(stderr, "%s: %lf \n", w.key.c_str(), zahl);
                break;
            }
            case 1:
            case 2:
                texte.emplace_back(w.key, w.text);
                if (log) std::fprintf(stderr, "%s\n", w.key.c_str());
                break;
            case 3:
                if (log) std::fprintf(stderr, "%s\n", w.key.c_str());
                if (!w.image) {
                    std::fprintf(stderr, "Allocation of second image for core image filter failed\n");
                    // The loop goes on so the remaining parameters are still logged, but the
                    // filter is not run afterwards.
                    fehler = true;
                } else {
                    bilder.emplace_back(w.key, w.image);
                }
                break;
            default: break;
        }
    }
    std::fflush(stderr);
    if (fehler || !anwenden || !name || !kontext) return false;
    CGImageRef ausgabe = anwenden(name, eingabe, texte, bilder);
    if (!ausgabe) return false;
    // The output's rectangle (0, 0, width, height) at (x, y).
    CGContextSaveGState(kontext);
    // The output is drawn at its own size, not scaled: with breite 200, a 300 wide output loses
    // 100 columns. The saved state keeps this clip from outlasting the call.
    CGContextClipToRect(kontext, CGRectMake(x, y, breite, hoehe));
    CGContextDrawImage(kontext, CGRectMake(x, y, double(CGImageGetWidth(ausgabe)), double(CGImageGetHeight(ausgabe))),
                       ausgabe);
    CGContextRestoreGState(kontext);
    CGImageRelease(ausgabe);
    return true;
}
