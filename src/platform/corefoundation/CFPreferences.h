// Core Foundation stand-in: application preferences. Each application
// identifier has one XML property list in the preferences folder
// (platform/prefs/PropertyList.h); values are strings, numbers, booleans and
// data, and whatever else a property list holds is kept as an opaque value.
// Changes stay in memory until CFPreferencesAppSynchronize writes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/corefoundation/CFBase.h"
#include "platform/corefoundation/CFData.h"
#include "platform/corefoundation/CFNumber.h"
#include "platform/corefoundation/CFString.h"

// A string, number, boolean or data object, or an opaque property-list value
// (arrays, dictionaries and dates read from a file).
using CFPropertyListRef = CFTypeRef;

enum : CFTypeID {
    kPVCFPropertyListValueTypeID = 40,
};

extern const CFStringRef kCFPreferencesAnyApplication;
extern const CFStringRef kCFPreferencesCurrentApplication;
extern const CFStringRef kCFPreferencesAnyHost;
extern const CFStringRef kCFPreferencesCurrentHost;
extern const CFStringRef kCFPreferencesAnyUser;
extern const CFStringRef kCFPreferencesCurrentUser;

// The value under `key` for the application, looked up in the application's
// own preferences and then in the suites added to it; nil when no domain
// holds the key. The caller releases the value.
CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID);
// Stores a copy of the value in the application's own preferences; a nil
// value removes the key. Values of other types are ignored.
void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID);
// Writes the application's changed preferences to disk; true when its file
// holds them afterwards.
Boolean CFPreferencesAppSynchronize(CFStringRef applicationID);
// Adds the suite's preferences to the search list of the application (after
// its own and any suite added before; adding one twice changes nothing).
void CFPreferencesAddSuitePreferencesToApp(CFStringRef applicationID, CFStringRef suiteID);
void CFPreferencesRemoveSuitePreferencesFromApp(CFStringRef applicationID, CFStringRef suiteID);

namespace pv::prefs {
class PreferenceFile;
}

namespace pv::cf {

// The identifier kCFPreferencesCurrentApplication stands for: the running
// application's bundle identifier, "com.orbweaver.pixvane".
std::string MainBundleIdentifier();
// Test hook: another identifier for the current application ("" restores).
void SetMainBundleIdentifierForTesting(const std::string& identifier);

// CFPreferencesCopyAppValue and CFPreferencesSetAppValue with the key given
// as UTF-8 text: the settings module names its thousand keys this way without
// making a string object for each.
CFPropertyListRef CopyAppValue(std::string_view key, CFStringRef applicationID);
void SetAppValue(std::string_view key, CFPropertyListRef value, CFStringRef applicationID);
// The value CopyAppValue finds, stored at *valuePtr as CFNumberGetValue
// stores a number of `type` (a boolean as the integer 0 or 1), without
// making an object. False, with nothing stored, when the key is missing or
// its value is of another kind.
bool GetAppNumber(std::string_view key, CFStringRef applicationID, CFNumberType type, void* valuePtr);
// Whether CopyAppValue would find a value, without making its object.
bool HasAppValue(std::string_view key, CFStringRef applicationID);
// The UTF-8 text of the value CopyAppValue finds, into `utf8`, without
// making a string object. False when the key is missing or its value is no
// text.
bool GetAppText(std::string_view key, CFStringRef applicationID, std::string& utf8);
// At most `maxLength` leading bytes of the data value CopyAppValue finds,
// into `bytes`, without making a data object; false (and `bytes` empty)
// when the key is missing or its value is no data.
bool GetAppData(std::string_view key, CFStringRef applicationID, std::size_t maxLength, std::vector<UInt8>& bytes);
// SetAppValue with a number made of the integer or the double, without
// making the number.
void SetAppInteger(std::string_view key, std::int64_t value, CFStringRef applicationID);
void SetAppReal(std::string_view key, double value, CFStringRef applicationID);
// SetAppValue with a string of this UTF-8 text, without making the string.
void SetAppText(std::string_view key, std::string utf8, CFStringRef applicationID);

// The settings of one application, named once for the thousand lookups and
// stores of a record: the same answers as GetAppNumber and the same stores
// as SetAppInteger and SetAppReal, without resolving the application and
// finding its store at each. For one run of lookups and stores, within which
// the variables that place the preferences folder do not change.
class AppValues {
public:
    explicit AppValues(CFStringRef applicationID);
    bool GetNumber(std::string_view key, CFNumberType type, void* valuePtr);
    void SetInteger(std::string_view key, std::int64_t value);
    void SetReal(std::string_view key, double value);

private:
    CFStringRef applicationID_;
    pv::prefs::PreferenceFile* file_ = nullptr;  // the application's own store
};

}  // namespace pv::cf
