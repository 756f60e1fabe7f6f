// SMV diffraction-detector images: a text header of "KEY=value;" pairs
// (HEADER_BYTES long), then width x height samples, 8-bit or unsigned
// 16-bit, row after row. The samples are stretched onto 0 to 255 between
// their minimum and maximum.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "bridges/PrvReaderHelpers.h"
#include "bridges/PrvText.h"
#include "codecs/DetectorCommon.h"
#include "codecs/DetectorImages.h"
#include "codecs/PVImage.h"
#include "platform/graphics/ImageFiles.h"

namespace {

constexpr SInt32 kSmvNicht = -1;
constexpr SInt32 kSmvMindestlaenge = 102400;
constexpr SInt32 kSmvKopfsuche = 512;

bool SmvWortzeichen(UInt8 c) { return std::isalnum(c) || c == '_'; }

// A decimal number as "%ld" reads it (leading blanks, a sign, digits);
// false when there are no digits or it leaves the 32-bit range.
bool SmvZahl(const char* text, SInt64& wert) {
    char* ende = nullptr;
    const long long v = std::strtoll(text, &ende, 10);
    if (ende == text || v < std::numeric_limits<SInt32>::min() || v > std::numeric_limits<SInt32>::max()) return false;
    wert = v;
    return true;
}

}  // namespace

bool SmvHeaderValue(const UInt8* data, SInt32 length, SInt32 limit, const char* key, char* value, SInt32 capacity) {
    if (!data || !key || !value || capacity < 1) return false;
    value[0] = 0;
    const SInt32 ende = std::clamp<SInt32>(std::min(length, limit), 0, length);
    const SInt32 n = SInt32(std::strlen(key));
    if (n == 0) return false;
    for (SInt32 p = 0; p + n <= ende; ++p) {
        if (std::memcmp(data + p, key, std::size_t(n)) != 0) continue;
        if (p > 0 && SmvWortzeichen(data[p - 1])) continue;  // inside a longer name
        SInt32 q = p + n;
        while (q < ende && (data[q] == ' ' || data[q] == '\t')) ++q;
        if (q >= ende || data[q] != '=') continue;
        ++q;
        while (q < ende && (data[q] == ' ' || data[q] == '\t')) ++q;
        SInt32 k = 0;
        while (q < ende && data[q] != ';' && data[q] != '\n' && data[q] != '\r' && data[q] != 0 && k + 1 < capacity)
            value[k++] = char(data[q++]);
        while (k > 0 && (value[k - 1] == ' ' || value[k - 1] == '\t')) --k;
        value[k] = 0;
        return true;
    }
    return false;
}

SInt32 SMVReadImage(const char* path, const UInt8* data, SInt32 length, PVImage*& image, bool quiet) {
    image = nullptr;
    if (!data || length < kSmvMindestlaenge || !pv::detector::HasExtension(path, "SMV")) return kSmvNicht;
    char kopfbytes[64], groesse1[64], groesse2[64], ordnung[64], typ[64];
    const bool alle = SmvHeaderValue(data, length, kSmvKopfsuche, "HEADER_BYTES", kopfbytes, 64) &&
                      SmvHeaderValue(data, length, kSmvKopfsuche, "SIZE1", groesse1, 64) &&
                      SmvHeaderValue(data, length, kSmvKopfsuche, "SIZE2", groesse2, 64) &&
                      SmvHeaderValue(data, length, kSmvKopfsuche, "BYTE_ORDER", ordnung, 64) &&
                      SmvHeaderValue(data, length, kSmvKopfsuche, "TYPE", typ, 64);
    if (!alle || !*kopfbytes || !*groesse1 || !*groesse2 || !*ordnung || !*typ) return kSmvNicht;
    SInt64 kopf = 0, breite = 0, hoehe = 0;
    if (!SmvZahl(kopfbytes, kopf) || !SmvZahl(groesse1, breite) || !SmvZahl(groesse2, hoehe)) return kSmvNicht;
    // The header must lie inside the file with the samples behind it.
    if (kopf <= 0 || kopf >= length) return kSmvNicht;
    if (breite < 1 || hoehe < 1 || breite > pv::graphics::kMaxImageSide || hoehe > pv::graphics::kMaxImageSide)
        return kSmvNicht;
    if (breite * hoehe > pv::graphics::MaxImagePixels()) return -108;
    const bool little = std::strcmp(ordnung, "little_endian") == 0;
    const SInt64 groesse = std::strcmp(typ, "unsigned_short") == 0 ? 2 : 1;

    // Sample i, or nothing when it lies past the end of the file.
    auto probe = [&](SInt64 i, double& wert) {
        const SInt64 pos = kopf + i * groesse;
        if (pos + groesse > length) return false;
        if (groesse == 1) wert = data[pos];
        else wert = little ? (data[pos] | data[pos + 1] << 8) : (data[pos] << 8 | data[pos + 1]);
        return true;
    };
    const SInt32 status = pv::detector::StretchToGray(
        image, SInt32(breite), SInt32(hoehe), path, "SMV", probe,
        groesse == 2 && !quiet ? pv::detector::DialogCopy::uint16 : pv::detector::DialogCopy::none, nullptr);
    if (status != 0) return status;

    // The header text as comment, its line ends made CR, up to its first NUL.
    std::string text(reinterpret_cast<const char*>(data), std::size_t(kopf));
    text.resize(std::strlen(text.c_str()));
    std::replace(text.begin(), text.end(), '\n', '\r');
    PVImageSetComment(image, text.c_str());
    return 0;
}
