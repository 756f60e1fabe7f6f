#include "platform/corefoundation/CFPreferences.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/prefs/PropertyList.h"
#include "platform/text/TextEncoding.h"

using pv::prefs::PlistValue;
using pv::prefs::PlistView;

namespace pv::cf::detail {

// An array, dictionary or date read from a preferences file: kept as it is so
// that it can be stored again unchanged.
struct PropertyListValueObject : TypeObject {
    explicit PropertyListValueObject(PlistValue v) : TypeObject(kPVCFPropertyListValueTypeID), value(std::move(v)) {}
    PlistValue value;
};

}  // namespace pv::cf::detail

using pv::cf::detail::PropertyListValueObject;

const CFStringRef kCFPreferencesAnyApplication = CFSTR("kCFPreferencesAnyApplication");
const CFStringRef kCFPreferencesCurrentApplication = CFSTR("kCFPreferencesCurrentApplication");
const CFStringRef kCFPreferencesAnyHost = CFSTR("kCFPreferencesAnyHost");
const CFStringRef kCFPreferencesCurrentHost = CFSTR("kCFPreferencesCurrentHost");
const CFStringRef kCFPreferencesAnyUser = CFSTR("kCFPreferencesAnyUser");
const CFStringRef kCFPreferencesCurrentUser = CFSTR("kCFPreferencesCurrentUser");

namespace {

constexpr const char* kDefaultBundleIdentifier = "com.orbweaver.pixvane";

std::mutex gMutex;
std::string gBundleOverride;                                   // guarded by gMutex
std::map<std::string, std::vector<std::string>> gSuites;       // guarded by gMutex

// The UTF-8 text of a string into `out` (whose buffer is reused). Keys and
// identifiers are nearly always ASCII: their units are copied as they are.
void AssignUtf8(CFStringRef s, std::string& out) {
    const std::u16string_view units = pv::cf::detail::Characters(s);
    char16_t any = 0;
    for (const char16_t u : units) any |= u;
    if (any < 0x80) {
        out.resize(units.size());
        for (std::size_t i = 0; i < units.size(); ++i) out[i] = char(units[i]);
        return;
    }
    out = pv::text::Utf16ToUtf8(units);
}

std::string Utf8Of(CFStringRef s) {
    std::string out;
    AssignUtf8(s, out);
    return out;
}

CFStringRef StringFromUtf8(std::string_view utf8) {
    const std::u16string units = pv::text::Utf8ToUtf16(utf8);
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(units.data()), CFIndex(units.size()));
}

// The identifier a call names: the current application's for its constant,
// "" for the other domain constants (they name no file of their own). The
// text is this thread's buffer, valid until its next call here: a settings
// load names the application a thousand times, and the buffer is not made
// anew each time.
const std::string& ResolveApp(CFStringRef applicationID) {
    thread_local std::string id;
    // A string made by CFSTR lives for the whole run and keeps its
    // characters, so the text of the last one named is kept with it (the
    // settings name the application with one such string thousands of
    // times). The domain constants are not kept: the current application's
    // identifier can change.
    thread_local CFStringRef lastConstant = nullptr;
    thread_local std::string lastText;
    id.clear();
    if (!applicationID) return id;
    if (applicationID == lastConstant) return lastText;
    // The constants themselves first: many calls pass one.
    if (applicationID == kCFPreferencesCurrentApplication) {
        id = pv::cf::MainBundleIdentifier();
        return id;
    }
    // Their texts are ASCII, so comparing the UTF-8 forms is comparing the
    // characters (one conversion instead of a comparison with each).
    AssignUtf8(applicationID, id);
    // All of them begin alike; an identifier that does not is none of them.
    constexpr std::string_view kConstantPrefix = "kCFPreferences";
    if (std::string_view(id).substr(0, kConstantPrefix.size()) != kConstantPrefix) {
        if (!pv::cf::detail::Object(applicationID)->immortal_) return id;
        lastConstant = applicationID;
        lastText = id;
        return lastText;
    }
    if (id == "kCFPreferencesCurrentApplication") {
        id = pv::cf::MainBundleIdentifier();
        return id;
    }
    for (const char* other : {"kCFPreferencesAnyApplication", "kCFPreferencesAnyHost", "kCFPreferencesCurrentHost",
                              "kCFPreferencesAnyUser", "kCFPreferencesCurrentUser"}) {
        if (id == other) {
            id.clear();
            return id;
        }
    }
    return id;
}

// The domains searched for an application: its own, then its suites.
std::vector<std::string> SearchList(const std::string& app) {
    std::vector<std::string> list{app};
    std::lock_guard lock(gMutex);
    const auto it = gSuites.find(app);
    if (it != gSuites.end())
        for (const std::string& s : it->second)
            if (std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
    return list;
}

CFPropertyListRef ToObject(const PlistView& v) {
    switch (v.kind) {
    case PlistValue::Kind::String: return StringFromUtf8(v.bytes);
    case PlistValue::Kind::Integer: return CFNumberCreate(nullptr, kCFNumberSInt64Type, &v.integer);
    case PlistValue::Kind::Real: return CFNumberCreate(nullptr, kCFNumberFloat64Type, &v.real);
    case PlistValue::Kind::Boolean: return CFRetain(v.boolean ? kCFBooleanTrue : kCFBooleanFalse);
    case PlistValue::Kind::Data:
        return CFDataCreate(nullptr, v.bytes.empty() ? nullptr : reinterpret_cast<const UInt8*>(v.bytes.data()),
                            CFIndex(v.bytes.size()));
    default: return new PropertyListValueObject(v.ToValue());
    }
}

// Stores an object's value under `key`; nothing for a type the store cannot
// hold. Texts, numbers, booleans and data go in without a value object.
void StoreObject(pv::prefs::PreferenceFile& file, std::string_view key, CFPropertyListRef obj) {
    const CFTypeID type = CFGetTypeID(obj);
    if (type == CFStringGetTypeID()) {
        thread_local std::string text;
        AssignUtf8(static_cast<CFStringRef>(obj), text);
        file.SetText(key, text);
    } else if (type == CFNumberGetTypeID()) {
        const auto number = static_cast<CFNumberRef>(obj);
        if (CFNumberIsFloatType(number)) {
            double d = 0;
            CFNumberGetValue(number, kCFNumberFloat64Type, &d);
            file.SetReal(key, d);
        } else {
            std::int64_t i = 0;
            CFNumberGetValue(number, kCFNumberSInt64Type, &i);
            file.SetInteger(key, i);
        }
    } else if (type == CFBooleanGetTypeID()) {
        file.SetBoolean(key, CFBooleanGetValue(static_cast<CFBooleanRef>(obj)));
    } else if (type == CFDataGetTypeID()) {
        const auto data = static_cast<CFDataRef>(obj);
        file.SetData(key, CFDataGetBytePtr(data), std::size_t(CFDataGetLength(data)));
    } else if (type == kPVCFPropertyListValueTypeID) {
        file.Set(key, static_cast<const PropertyListValueObject*>(pv::cf::detail::Object(obj))->value);
    }
}

}  // namespace

namespace pv::cf {

std::string MainBundleIdentifier() {
    std::lock_guard lock(gMutex);
    return gBundleOverride.empty() ? std::string(kDefaultBundleIdentifier) : gBundleOverride;
}

void SetMainBundleIdentifierForTesting(const std::string& identifier) {
    std::lock_guard lock(gMutex);
    gBundleOverride = identifier;
}

}  // namespace pv::cf

CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID) {
    if (!key) return nullptr;
    return pv::cf::CopyAppValue(Utf8Of(key), applicationID);
}

void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID) {
    if (!key) return;
    pv::cf::SetAppValue(Utf8Of(key), value, applicationID);
}

CFPropertyListRef pv::cf::CopyAppValue(std::string_view key, CFStringRef applicationID) {
    const std::string& app = ResolveApp(applicationID);
    if (app.empty()) return nullptr;
    // The object is made from the stored value in place, without a copy of
    // the value first. The application's own domain comes first; the list of
    // its suites is made only when the value is not there.
    CFPropertyListRef object = nullptr;
    const auto make = [&object](const PlistView& value) { object = ToObject(value); };
    if (pv::prefs::PreferenceFile* file = pv::prefs::PreferencesFor(app))
        if (file->Read(key, make)) return object;
    const std::vector<std::string> domains = SearchList(app);
    for (std::size_t i = 1; i < domains.size(); ++i) {
        pv::prefs::PreferenceFile* file = pv::prefs::PreferencesFor(domains[i]);
        if (file && file->Read(key, make)) return object;
    }
    return nullptr;
}

namespace {

// Takes a stored value as a number of `type` at *valuePtr (a boolean as 0 or
// 1); false for a value of another kind.
bool NumberOfValue(const PlistView& v, CFNumberType type, void* valuePtr) {
    switch (v.kind) {
    case PlistValue::Kind::Integer: pv::cf::NumberValueOf(false, v.integer, 0, type, valuePtr); return true;
    case PlistValue::Kind::Real: pv::cf::NumberValueOf(true, 0, v.real, type, valuePtr); return true;
    case PlistValue::Kind::Boolean: pv::cf::NumberValueOf(false, v.boolean ? 1 : 0, 0, type, valuePtr); return true;
    default: return false;
    }
}

}  // namespace

pv::cf::AppValues::AppValues(CFStringRef applicationID) : applicationID_(applicationID) {
    const std::string& app = ResolveApp(applicationID);
    if (!app.empty()) file_ = pv::prefs::PreferencesFor(app);
}

bool pv::cf::AppValues::GetNumber(std::string_view key, CFNumberType type, void* valuePtr) {
    if (!file_ || !valuePtr) return false;
    bool number = false;
    // The application's own store first; a key it lacks is looked for in
    // the suites as GetAppNumber looks for it.
    if (file_->Read(key, [&](const PlistView& v) { number = NumberOfValue(v, type, valuePtr); })) return number;
    return GetAppNumber(key, applicationID_, type, valuePtr);
}

void pv::cf::AppValues::SetInteger(std::string_view key, std::int64_t value) {
    if (file_) file_->SetInteger(key, value);
}

void pv::cf::AppValues::SetReal(std::string_view key, double value) {
    if (file_) file_->SetReal(key, value);
}

bool pv::cf::GetAppNumber(std::string_view key, CFStringRef applicationID, CFNumberType type, void* valuePtr) {
    const std::string& app = ResolveApp(applicationID);
    if (app.empty() || !valuePtr) return false;
    bool number = false;
    const auto take = [&](const PlistView& v) { number = NumberOfValue(v, type, valuePtr); };
    // As CopyAppValue: the first domain that holds the key answers.
    if (pv::prefs::PreferenceFile* file = pv::prefs::PreferencesFor(app))
        if (file->Read(key, take)) return number;
    const std::vector<std::string> domains = SearchList(app);
    for (std::size_t i = 1; i < domains.size(); ++i) {
        pv::prefs::PreferenceFile* file = pv::prefs::PreferencesFor(domains[i]);
        if (file && file->Read(key, take)) return number;
    }
    return false;
}

namespace {

// Calls `use` with the value of the first domain of the application that
// holds the key (the application's own, then its suites); false when none
// does.
template <typename F>
bool ReadFirst(std::string_view key, CFStringRef applicationID, F&& use) {
    const std::string& app = ResolveApp(applicationID);
    if (app.empty()) return false;
    if (pv::prefs::PreferenceFile* file = pv::prefs::PreferencesFor(app))
        if (file->Read(key, use)) return true;
    const std::vector<std::string> domains = SearchList(app);
    for (std::size_t i = 1; i < domains.size(); ++i) {
        pv::prefs::PreferenceFile* file = pv::prefs::PreferencesFor(domains[i]);
        if (file && file->Read(key, use)) return true;
    }
    return false;
}

}  // namespace

bool pv::cf::HasAppValue(std::string_view key, CFStringRef applicationID) {
    return ReadFirst(key, applicationID, [](const PlistView&) {});
}

bool pv::cf::GetAppText(std::string_view key, CFStringRef applicationID, std::string& utf8) {
    bool text = false;
    const bool found = ReadFirst(key, applicationID, [&](const PlistView& v) {
        text = v.kind == PlistValue::Kind::String;
        if (text) utf8.assign(v.bytes);
    });
    return found && text;
}

bool pv::cf::GetAppData(std::string_view key, CFStringRef applicationID, std::size_t maxLength,
                        std::vector<UInt8>& bytes) {
    bytes.clear();
    bool data = false;
    ReadFirst(key, applicationID, [&](const PlistView& v) {
        data = v.kind == PlistValue::Kind::Data;
        if (!data) return;
        const auto* p = reinterpret_cast<const UInt8*>(v.bytes.data());
        bytes.assign(p, p + std::min(maxLength, v.bytes.size()));
    });
    return data;
}

void pv::cf::SetAppValue(std::string_view key, CFPropertyListRef value, CFStringRef applicationID) {
    pv::prefs::PreferenceFile* file = pv::prefs::PreferencesFor(ResolveApp(applicationID));
    if (!file) return;
    if (!value) {
        file->Remove(key);
        return;
    }
    StoreObject(*file, key, value);
}

void pv::cf::SetAppInteger(std::string_view key, std::int64_t value, CFStringRef applicationID) {
    if (pv::prefs::PreferenceFile* file = pv::prefs::PreferencesFor(ResolveApp(applicationID)))
        file->SetInteger(key, value);
}

void pv::cf::SetAppReal(std::string_view key, double value, CFStringRef applicationID) {
    if (pv::prefs::PreferenceFile* file = pv::prefs::PreferencesFor(ResolveApp(applicationID)))
        file->SetReal(key, value);
}

void pv::cf::SetAppText(std::string_view key, std::string utf8, CFStringRef applicationID) {
    if (pv::prefs::PreferenceFile* file = pv::prefs::PreferencesFor(ResolveApp(applicationID)))
        file->SetText(key, utf8);
}

Boolean CFPreferencesAppSynchronize(CFStringRef applicationID) {
    pv::prefs::PreferenceFile* file = pv::prefs::PreferencesFor(ResolveApp(applicationID));
    return file && file->Synchronize();
}

void CFPreferencesAddSuitePreferencesToApp(CFStringRef applicationID, CFStringRef suiteID) {
    if (!applicationID || !suiteID) return;
    const std::string app = ResolveApp(applicationID);
    const std::string suite = ResolveApp(suiteID);
    if (app.empty() || suite.empty()) return;
    std::lock_guard lock(gMutex);
    auto& list = gSuites[app];
    if (std::find(list.begin(), list.end(), suite) == list.end()) list.push_back(suite);
}

void CFPreferencesRemoveSuitePreferencesFromApp(CFStringRef applicationID, CFStringRef suiteID) {
    if (!applicationID || !suiteID) return;
    const std::string app = ResolveApp(applicationID);
    const std::string suite = ResolveApp(suiteID);
    std::lock_guard lock(gMutex);
    const auto it = gSuites.find(app);
    if (it == gSuites.end()) return;
    it->second.erase(std::remove(it->second.begin(), it->second.end(), suite), it->second.end());
}
