#include "bridges/PrvNames.h"

#include <algorithm>
#include <vector>

#include "foundation/FSRefLibrary.h"
#include "platform/text/TextEncoding.h"

namespace {

constexpr CFIndex kPStringBufferSize = 255;

// Converts into the length-prefixed buffer; false when the encoding lacks a
// character (the buffer is then empty) or the string does not fit.
bool ToPString(CFStringRef string, StringPtr pString, CFStringEncoding encoding) {
    pString[0] = 0;
    return CFStringGetPascalString(string, pString, kPStringBufferSize, encoding);
}

// Bytes of the unit (or surrogate pair) at i in UTF-8; `units` its units.
std::size_t Utf8Bytes(const UniChar* u, std::size_t n, std::size_t i, std::size_t& units) {
    units = 1;
    const UniChar c = u[i];
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000) {
        units = 2;
        return 4;
    }
    return 3;
}

// Combining marks (the blocks of diacritics) belong to the character before them.
bool Combining(UniChar c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F);
}

CFIndex UnitsBeforeZero(const UniChar* chars, CFIndex maxCount) {
    CFIndex n = 0;
    while (n < maxCount && chars[n] != 0) ++n;
    return n;
}

}  // namespace

OSStatus PrvHFSUniStrToHFSName(const HFSUniStr255* uniName, StringPtr hfsName) {
    if (!uniName || !hfsName) return paramErr;
    return PrvUnicodeNameToText(uniName->length, uniName->unicode, kTextEncodingUnknown, false, hfsName);
}

Boolean PrvCFStringToPString(CFStringRef string, StringPtr pString, CFStringEncoding encoding) {
    if (!pString) return false;
    pString[0] = 0;
    bool ok = ToPString(string, pString, encoding);
    if (pString[0] == 0) ok = ToPString(string, pString, CFStringGetSystemEncoding());
    if (pString[0] == 0) ok = ToPString(string, pString, kCFStringEncodingUTF8);
    return ok;
}

void PrvUnicharsToPString(StringPtr pString, const UniChar* chars, CFIndex maxCount) {
    if (!pString) return;
    pString[0] = 0;
    if (!chars || maxCount <= 0) return;
    CFStringRef s = CFStringCreateWithCharacters(kCFAllocatorDefault, chars, UnitsBeforeZero(chars, maxCount));
    if (!s) return;
    ToPString(s, pString, CFStringGetSystemEncoding());
    if (pString[0] == 0) ToPString(s, pString, kCFStringEncodingUTF8);
    CFRelease(s);
}

CFStringRef PrvCreateCFStringFromUnichars(const UniChar* chars, CFIndex maxCount) {
    if (!chars || maxCount <= 0) return nullptr;
    const CFIndex n = UnitsBeforeZero(chars, maxCount);
    if (n == 0) return nullptr;
    return CFStringCreateWithCharacters(kCFAllocatorDefault, chars, n);
}

CFStringRef PrvCreateCFStringFromHFSUniStr(const HFSUniStr255* uniName) {
    if (!uniName) return nullptr;
    return CFStringCreateWithCharacters(kCFAllocatorDefault, uniName->unicode, std::min<CFIndex>(uniName->length, 255));
}

CFStringRef PrvCreateCFStringWithChars(const UniChar* chars, CFIndex count) {
    if (count < 0 || (count > 0 && !chars)) return nullptr;
    return CFStringCreateWithCharacters(kCFAllocatorDefault, chars, count);
}

CFStringRef PrvCreateCFStringWithBytes(const UInt8* bytes, CFIndex length, CFStringEncoding encoding) {
    if (length < 0 || (length > 0 && !bytes)) return nullptr;
    return CFStringCreateWithBytes(kCFAllocatorDefault, bytes, length, encoding, false);
}

CFStringRef PrvCreateCFStringWithPString(ConstStr255Param pString, CFStringEncoding encoding) {
    if (!pString) return nullptr;
    return CFStringCreateWithPascalString(kCFAllocatorDefault, pString, encoding);
}

void PrvCFStringToUTF8(CFStringRef string, char* buffer, CFIndex bufferSize, CFIndex* length) {
    if (length) *length = 0;
    if (!buffer || bufferSize <= 0) return;
    buffer[0] = 0;
    CFStringGetCString(string, buffer, bufferSize, kCFStringEncodingUTF8);
    CFIndex n = 0;
    while (n < bufferSize && buffer[n] != 0) ++n;
    if (n == bufferSize) {  // never leave the buffer without its zero
        buffer[bufferSize - 1] = 0;
        n = bufferSize - 1;
    }
    if (length) *length = n;
}

void PrvCFStringGetUnichars(CFStringRef string, UniChar* buffer, CFIndex* count) {
    if (!count) return;
    if (!buffer || *count < 0) {
        *count = 0;
        return;
    }
    const CFIndex n = std::min(*count, CFStringGetLength(string));
    if (n > 0) CFStringGetCharacters(string, CFRangeMake(0, n), buffer);
    *count = n;
}

void PrvCFStringToHFSUniStr(CFStringRef string, HFSUniStr255* uniName) {
    if (!uniName) return;
    *uniName = HFSUniStr255{};
    CFIndex n = std::min<CFIndex>(CFStringGetLength(string), 255);
    if (n > 0) CFStringGetCharacters(string, CFRangeMake(0, n), uniName->unicode);
    // A cut after the first unit of a pair would leave half a character.
    if (n == 255 && CFStringGetLength(string) > 255 && uniName->unicode[254] >= 0xD800 &&
        uniName->unicode[254] < 0xDC00)
        uniName->unicode[--n] = 0;
    uniName->length = static_cast<UInt16>(n);
}

void PrvPStringToHFSUniStr(ConstStr255Param pString, HFSUniStr255* uniName, CFStringEncoding encoding) {
    if (!uniName) return;
    *uniName = HFSUniStr255{};
    if (!pString) return;
    const CFStringEncoding use = encoding == kCFStringEncodingUTF8 ? kCFStringEncodingUTF8 : CFStringGetSystemEncoding();
    CFStringRef s = CFStringCreateWithPascalString(kCFAllocatorDefault, pString, use);
    if (!s) return;
    PrvCFStringToHFSUniStr(s, uniName);
    CFRelease(s);
}

void PrvHFSUniStrToPString(const HFSUniStr255* uniName, StringPtr pString) {
    if (!pString) return;
    pString[0] = 0;
    if (!uniName) return;
    CFStringRef s = PrvCreateCFStringFromHFSUniStr(uniName);
    if (!s) return;
    ToPString(s, pString, kCFStringEncodingMacRoman);
    if (pString[0] == 0) ToPString(s, pString, CFStringGetSystemEncoding());
    if (pString[0] == 0) ToPString(s, pString, kCFStringEncodingUTF8);
    CFRelease(s);
}

bool PrvFitNameToDisk(HFSUniStr255* uniName) {
    constexpr std::size_t kMaxBytes = pv::files::kMaxDiskNameBytes;
    constexpr std::size_t kMaxExtensionUnits = 16;
    if (!uniName) return false;
    const std::size_t n = std::min<std::size_t>(uniName->length, 255);
    const UniChar* u = uniName->unicode;
    std::size_t total = 0;
    for (std::size_t i = 0, step = 0; i < n; i += step) total += Utf8Bytes(u, n, i, step);
    if (total <= kMaxBytes) return false;

    // The extension: from the last dot, when it is short and not the first unit.
    std::size_t stemEnd = n;
    for (std::size_t i = n; i-- > 1;) {
        if (u[i] == u'.') {
            if (n - i <= kMaxExtensionUnits) stemEnd = i;
            break;
        }
    }
    std::size_t extensionBytes = 0;
    for (std::size_t i = stemEnd, step = 0; i < n; i += step) extensionBytes += Utf8Bytes(u, n, i, step);
    // Whole characters of the stem while they fit beside the extension.
    std::size_t keep = 0, bytes = 0, baseStart = 0;
    for (std::size_t i = 0, step = 0; i < stemEnd;) {
        if (!Combining(u[i])) baseStart = i;
        const std::size_t b = Utf8Bytes(u, n, i, step);
        if (bytes + b + extensionBytes > kMaxBytes) break;
        bytes += b;
        i += step;
        keep = i;
    }
    // A cut before a combining mark drops the character it belongs to as well.
    if (keep < stemEnd && Combining(u[keep])) keep = baseStart;
    HFSUniStr255 fitted{};
    std::copy(u, u + keep, fitted.unicode);
    std::copy(u + stemEnd, u + n, fitted.unicode + keep);
    fitted.length = static_cast<UInt16>(keep + (n - stemEnd));
    *uniName = fitted;
    return true;
}

std::string PrvPStringTextToUTF8(std::string_view bytes) {
    const std::u16string units = pv::text::Utf8ToUtf16(bytes);
    if (pv::text::Utf16ToUtf8(units) == bytes) {  // well-formed UTF-8
        bool lossless = true;
        pv::text::Utf16ToMacRoman(units, '?', &lossless);
        if (!lossless) return std::string(bytes);
    }
    return pv::text::MacRomanToUtf8(bytes);
}

void PrvReplaceExtension(CFStringRef* string, CFIndex oldExtensionLength, CFStringRef newExtension) {
    if (!string || !*string) return;
    const CFIndex length = CFStringGetLength(*string);
    CFIndex keep = length;
    if (oldExtensionLength > 0) keep = std::max<CFIndex>(0, length - (oldExtensionLength + 1));
    std::vector<UniChar> units(static_cast<std::size_t>(keep));
    if (keep > 0) CFStringGetCharacters(*string, CFRangeMake(0, keep), units.data());
    const CFIndex extra = CFStringGetLength(newExtension);
    if (extra > 0) {
        units.resize(static_cast<std::size_t>(keep + extra));
        CFStringGetCharacters(newExtension, CFRangeMake(0, extra), units.data() + keep);
    }
    CFStringRef replaced = CFStringCreateWithCharacters(kCFAllocatorDefault, units.data(), CFIndex(units.size()));
    if (!replaced) return;
    CFRelease(*string);
    *string = replaced;
}

TextEncoding PrvEncodingForLanguage(SInt16 language) {
    switch (language) {
        case 1: return kPrvEncodingMacJapanese;
        case 2: return kPrvEncodingMacChineseSimp;
        case 3: return kPrvEncodingMacChineseTrad;
        default: return CFStringGetSystemEncoding();
    }
}
