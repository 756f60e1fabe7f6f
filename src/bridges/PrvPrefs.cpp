#include "bridges/PrvPrefs.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/corefoundation/CFData.h"
#include "platform/corefoundation/CFNumber.h"
#include "platform/corefoundation/CFPreferences.h"
#include "platform/text/PascalStrings.h"
#include "platform/text/TextEncoding.h"

namespace {

// Owns one reference and releases it at the end of the scope.
class Owned {
public:
    explicit Owned(CFTypeRef ref) : ref_(ref) {}
    ~Owned() {
        if (ref_) CFRelease(ref_);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    CFTypeRef get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }

private:
    CFTypeRef ref_;
};

// A length-prefixed key taken as ASCII, which is its UTF-8 text as it
// stands; false when it holds a byte above 127 (no such key is stored).
bool KeyText(ConstStr255Param key, std::string_view& text) {
    if (!key) return false;
    const std::string_view bytes(reinterpret_cast<const char*>(key + 1), key[0]);
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) > 127) return false;
    text = bytes;
    return true;
}

// The stored value under the key, nil when missing (or the key unusable).
CFPropertyListRef CopyValue(ConstStr255Param key, CFStringRef appID) {
    std::string_view k;
    if (!appID || !KeyText(key, k)) return nullptr;
    return pv::cf::CopyAppValue(k, appID);
}

void StoreValue(ConstStr255Param key, CFPropertyListRef value, CFStringRef appID) {
    std::string_view k;
    if (!appID || !KeyText(key, k)) return;
    pv::cf::SetAppValue(k, value, appID);
}

// The stored text under the key as Mac Roman, at most 255 bytes, read from
// the stored value without a string object; false when the key is missing or
// holds no text.
bool MacRomanText(ConstStr255Param key, CFStringRef appID, std::string& out) {
    std::string_view k;
    if (!appID || !KeyText(key, k)) return false;
    thread_local std::string utf8;
    if (!pv::cf::GetAppText(k, appID, utf8)) return false;
    char any = 0;
    for (const char c : utf8) any = char(any | c);
    if (static_cast<unsigned char>(any) < 0x80) {
        out = utf8;  // ASCII is the same in Mac Roman
    } else {
        // The characters the string object held (UTF-16), as Mac Roman.
        out = pv::text::Utf16ToMacRoman(pv::text::Utf8ToUtf16(utf8), '?');
    }
    if (out.size() > 255) out.resize(255);
    return true;
}

CFDataRef AsData(CFPropertyListRef value) {
    return value && CFGetTypeID(value) == CFDataGetTypeID() ? static_cast<CFDataRef>(value) : nullptr;
}

}  // namespace

Boolean PrvPrefsHasKey(ConstStr255Param key, CFStringRef appID) {
    std::string_view k;
    if (!appID || !KeyText(key, k)) return 0;
    return pv::cf::HasAppValue(k, appID) ? 1 : 0;
}

void PrvPrefsGetPString(ConstStr255Param key, StringPtr text, CFStringRef appID) {
    if (!text) return;
    text[0] = 0;
    if (!appID) return;
    std::string s;
    if (!MacRomanText(key, appID, s)) return;
    if (!s.empty()) std::memcpy(text + 1, s.data(), s.size());
    text[0] = static_cast<unsigned char>(s.size());
}

void PrvPrefsGetCString(ConstStr255Param key, char* text, CFStringRef appID) {
    if (!text) return;
    std::string s;
    if (!MacRomanText(key, appID, s)) return;
    // A zero inside the text ends it, as it would in any C string.
    const std::size_t n = std::min(s.size(), std::strlen(s.c_str()));
    std::memcpy(text, s.data(), n);
    text[n] = '\0';
}

// Numbers are read from the stored value without an object of their own.
void PrvPrefsGetLong(ConstStr255Param key, SInt32& value, CFStringRef appID) {
    std::string_view k;
    if (!appID || !KeyText(key, k)) return;
    SInt32 v = value;
    if (pv::cf::GetAppNumber(k, appID, kCFNumberSInt32Type, &v)) value = v;
}

void PrvPrefsGetDouble(ConstStr255Param key, double& value, CFStringRef appID) {
    std::string_view k;
    if (!appID || !KeyText(key, k)) return;
    double v = value;
    if (pv::cf::GetAppNumber(k, appID, kCFNumberDoubleType, &v)) value = v;
}

void PrvPrefsGetData(ConstStr255Param key, SInt32 maxLength, void* buffer, CFStringRef appID) {
    if (maxLength <= 0 || !buffer) return;
    const Owned stored(CopyValue(key, appID));
    const CFDataRef data = AsData(stored.get());
    if (!data) return;
    const CFIndex n = std::min<CFIndex>(maxLength, CFDataGetLength(data));
    if (n > 0) std::memcpy(buffer, CFDataGetBytePtr(data), std::size_t(n));
}

SInt32 PrvPrefsGetDataSize(ConstStr255Param key, CFStringRef appID) {
    const Owned stored(CopyValue(key, appID));
    const CFDataRef data = AsData(stored.get());
    return data ? SInt32(std::min<CFIndex>(CFDataGetLength(data), 0x7FFFFFFF)) : 0;
}

void PrvPrefsSetPString(ConstStr255Param key, ConstStr255Param text, CFStringRef appID) {
    std::string_view k;
    if (!appID || !text || !KeyText(key, k)) return;
    // Every Mac Roman byte has its character: the text is stored as UTF-8
    // straight from the bytes.
    pv::cf::SetAppText(k, pv::text::MacRomanToUtf8(PStringView(text)), appID);
}

void PrvPrefsSetCString(ConstStr255Param key, const char* text, CFStringRef appID) {
    if (!appID || !text) return;
    Str255 p;
    p.assign(std::string_view(text, strnlen(text, 255)));
    PrvPrefsSetPString(key, p, appID);
}

void PrvPrefsSetLong(ConstStr255Param key, SInt32 value, CFStringRef appID) {
    std::string_view k;
    if (!appID || !KeyText(key, k)) return;
    pv::cf::SetAppInteger(k, value, appID);
}

void PrvPrefsSetDouble(ConstStr255Param key, double value, CFStringRef appID) {
    std::string_view k;
    if (!appID || !KeyText(key, k)) return;
    pv::cf::SetAppReal(k, value, appID);
}

void PrvPrefsSetData(ConstStr255Param key, SInt32 length, const void* buffer, CFStringRef appID) {
    if (!appID) return;
    if (!buffer) {
        StoreValue(key, nullptr, appID);
        return;
    }
    if (length < 0) return;
    const Owned d(CFDataCreate(nullptr, static_cast<const UInt8*>(buffer), length));
    if (d) StoreValue(key, d.get(), appID);
}

void PrvPrefsAddSuite(SInt32 currentApplication, CFStringRef suiteID) {
    if (!suiteID) return;
    CFPreferencesAddSuitePreferencesToApp(currentApplication ? kCFPreferencesCurrentApplication : kCFPreferencesAnyUser,
                                          suiteID);
}
