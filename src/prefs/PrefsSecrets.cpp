#include "prefs/PrefsSecrets.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/prefs/PropertyList.h"
#include "platform/text/TextEncoding.h"

namespace pv::prefs {

std::string SecretsPath(std::string_view appID) {
    if (!IsValidApplicationID(appID)) return {};
    const std::string folder = PreferencesFolder();
    if (folder.empty()) return {};
    // Not a ".plist" name, so that no application identifier's preferences
    // can ever be this file.
    return folder + "/" + std::string(appID) + ".secrets";
}

bool ReadSecret(std::string_view appID, std::string_view key, Str255& value) {
    value.clear();
    const std::string path = SecretsPath(appID);
    if (path.empty()) return false;
    PreferenceFile file(path);
    const auto stored = file.Copy(std::string(key));
    if (!stored || stored->kind != PlistValue::Kind::String) return false;
    value.assign(pv::text::Utf8ToMacRoman(stored->text));
    return true;
}

bool WriteSecret(std::string_view appID, std::string_view key, const Str255& value) {
    const std::string path = SecretsPath(appID);
    if (path.empty()) return false;
    if (value.empty()) {
        // Nothing is removed from a file that is not there, and no file is
        // made for it (every save without a password asks).
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 && errno == ENOENT) return true;
    }
    PreferenceFile file(path);
    if (value.empty()) {
        file.Remove(std::string(key));
    } else {
        file.Set(std::string(key), PlistValue::String(pv::text::MacRomanToUtf8(value.view())));
    }
    if (!file.Synchronize()) return false;
    // The file is made with mode 0600; one that was loosened by hand is
    // narrowed again.
    chmod(path.c_str(), S_IRUSR | S_IWUSR);
    return true;
}

}  // namespace pv::prefs
