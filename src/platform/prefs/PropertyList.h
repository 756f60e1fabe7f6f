// The settings store under Core Foundation preferences: one XML property list
// per application identifier in the preferences folder
// ($XDG_CONFIG_HOME/pixvane/, by default ~/.config/pixvane/), holding typed
// values. The file is read once, kept in memory, and written back atomically
// (temporary file in the same folder, fsync, rename) when synchronised. A file
// that cannot be parsed is renamed aside ("<name>.damaged-<time>") and the
// store starts empty; reading never crashes on what the file holds.
#pragma once

#include <cstdint>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prefs/KeyIndex.h"

namespace pv::prefs {

// One value of a property list. Strings and keys are UTF-8 (they may hold NUL
// and other control characters). Arrays and dictionaries are kept so that a
// file edited by hand keeps them when it is written back.
struct PlistValue {
    enum class Kind { String, Integer, Real, Boolean, Data, Date, Array, Dict };

    Kind kind = Kind::String;
    std::string text;               // String, Date (the ISO 8601 text as stored)
    std::int64_t integer = 0;       // Integer
    double real = 0;                // Real
    bool boolean = false;           // Boolean
    std::vector<std::uint8_t> data; // Data
    std::vector<PlistValue> items;  // Array elements, or Dict values
    std::vector<std::string> keys;  // Dict keys, parallel to items

    static PlistValue String(std::string s);
    static PlistValue Integer(std::int64_t v);
    static PlistValue Real(double v);
    static PlistValue Boolean(bool v);
    static PlistValue Data(const void* bytes, std::size_t length);
    static PlistValue Date(std::string iso);

    // Same kind and same contents (reals compare by bit pattern, so NaN equals
    // itself and a write of an unchanged value is recognised as unchanged).
    bool operator==(const PlistValue& other) const;
};

// The top level of a preferences file: keys in sorted order, as written.
// Looked up by the text of a key without making a string of it.
using PlistDict = std::map<std::string, PlistValue, std::less<>>;

enum class PlistStatus {
    ok,
    damaged,   // not a well-formed property list, or not a dictionary at the top
    tooLarge,  // over the size, depth or value-count limits below
};

// Limits applied to every file read. The application's largest store (the
// bad-pixel table of 1.6 MB) stays far below them.
inline constexpr std::size_t kMaxPlistFileSize = 64u << 20;
inline constexpr int kMaxPlistDepth = 32;
inline constexpr std::size_t kMaxPlistValues = 200000;

// Parses an XML property list whose top-level value is a dictionary. Entity
// declarations are refused (no expansion of any kind), external entities are
// never loaded, and the limits above apply. On failure `out` is empty.
PlistStatus ParsePlist(std::string_view xml, PlistDict& out);

// The XML text of a property list holding `dict`.
std::string SerializePlist(const PlistDict& dict);

// Base64 as the <data> element holds it. Decoding skips white space and fails
// on any other character outside the alphabet.
std::string Base64Encode(const std::uint8_t* bytes, std::size_t length);
bool Base64Decode(std::string_view text, std::vector<std::uint8_t>& out);

// A stored value as a lookup sees it, valid while the store is locked:
// numbers by value, texts and data as views into the store's own bytes.
struct PlistView {
    PlistValue::Kind kind = PlistValue::Kind::String;
    std::int64_t integer = 0;
    double real = 0;
    bool boolean = false;
    std::string_view bytes;            // String and Date: the UTF-8 text; Data: the bytes
    const PlistValue* tree = nullptr;  // Array and Dict: the value itself

    PlistValue ToValue() const;
};

namespace detail {

// One key of a store and its value. The key and the bytes of a text or data
// value lie in the store's blocks (the file as read, the texts it decoded,
// and what was stored since); arrays and dictionaries keep their tree.
struct StoredEntry {
    std::string_view key;
    char* bytes = nullptr;
    std::size_t size = 0;      // the value's bytes
    std::size_t capacity = 0;  // what its place holds (a shorter value is written over it)
    std::int64_t integer = 0;
    double real = 0;
    PlistValue::Kind kind = PlistValue::Kind::String;
    bool boolean = false;
    bool removed = false;  // the key was removed: no value, not written
    std::unique_ptr<PlistValue> tree;

    PlistView View() const {
        PlistView v;
        v.kind = kind;
        v.integer = integer;
        v.real = real;
        v.boolean = boolean;
        v.bytes = std::string_view(bytes, size);
        v.tree = tree.get();
        return v;
    }
};

}  // namespace detail

// The preferences of one application identifier, backed by one file. The
// values are kept in one array in the order of their keys (the order they
// are written in), found through a flat index; the keys and the bytes of the
// texts and data read from the file stay in the file's buffer, without a
// string of their own.
class PreferenceFile {
public:
    explicit PreferenceFile(std::string path);
    ~PreferenceFile();

    const std::string& path() const { return path_; }

    // A copy of the value under `key`, or nullptr when the key is missing.
    std::unique_ptr<PlistValue> Copy(std::string_view key);
    // Calls `use` with a view of the value under `key` while the store is
    // locked (nothing copied); false, and no call, when the key is missing.
    // `use` must not call back into this store nor keep the view.
    template <typename F>
    bool Read(std::string_view key, F&& use) {
        std::lock_guard lock(mutex_);
        const detail::StoredEntry* entry = FindLocked(key);
        if (!entry) return false;
        use(entry->View());
        return true;
    }
    bool Has(std::string_view key);
    // Stores `value`; an unchanged value does not make the store dirty.
    void Set(std::string_view key, PlistValue value);
    // The same for the common kinds, without a value object.
    void SetInteger(std::string_view key, std::int64_t value);
    void SetReal(std::string_view key, double value);
    void SetBoolean(std::string_view key, bool value);
    void SetText(std::string_view key, std::string_view utf8);
    void SetData(std::string_view key, const void* bytes, std::size_t length);
    void Remove(std::string_view key);

    // Writes the store when it changed since the last write. True when the
    // file on disk holds what memory holds afterwards. A file that existed but
    // could not be read is never overwritten (false).
    bool Synchronize();

    // What happened when the file was read (ok also when it did not exist),
    // and the name it was set aside under when it was damaged.
    PlistStatus loadStatus();
    std::string damagedCopyPath();

private:
    using Entry = detail::StoredEntry;

    void LoadLocked();
    bool WriteLocked();
    Entry* FindLocked(std::string_view key);
    // The entry of `key`, made (without a value, removed) when missing.
    Entry& SlotLocked(std::string_view key);
    void StoreBytesLocked(Entry& entry, PlistValue::Kind kind, const void* bytes, std::size_t length);
    char* AllocateLocked(std::size_t length);
    void AdoptLocked(const PlistDict& dict);
    // The entries in the order of their keys, as positions, for a write.
    std::vector<std::uint32_t> OrderLocked();
    // Moves every key and value into fresh blocks when most of the bytes
    // held are values replaced since.
    void CompactLocked();
    void RebuildIndexLocked();

    std::mutex mutex_;
    std::string path_;
    std::vector<Entry> entries_;
    KeyIndex index_;
    std::size_t ordered_ = 0;  // the leading entries that stand in the order of their keys
    std::size_t removed_ = 0;  // entries marked removed
    // The bytes: the file as read, the texts and data decoded from it, and
    // blocks for what was stored since.
    std::unique_ptr<char[]> source_;
    std::unique_ptr<char[]> decoded_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* blockAt_ = nullptr;
    std::size_t blockLeft_ = 0;
    std::size_t held_ = 0;    // bytes of the blocks and buffers
    std::size_t wasted_ = 0;  // of them, places of values replaced since
    bool loaded_ = false;
    bool dirty_ = false;
    bool unreadable_ = false;
    PlistStatus loadStatus_ = PlistStatus::ok;
    std::string damagedCopy_;
};

// The preferences folder as the Folder Manager gives it
// ($XDG_CONFIG_HOME/pixvane, else ~/.config/pixvane), created (mode 0700)
// when missing, with symbolic links resolved. "" when it cannot be made.
std::string PreferencesFolder();

// Whether an application identifier can name a preferences file: letters,
// digits, '.', '-' and '_', at most 200 bytes, not starting with '.'.
bool IsValidApplicationID(std::string_view appID);

// The preferences of `appID` in the current preferences folder; nullptr for
// an identifier that cannot name a file or when there is no preferences
// folder. One object per file for the life of the process, so a test that
// points XDG_CONFIG_HOME elsewhere gets a fresh one.
PreferenceFile* PreferencesFor(std::string_view appID);

// While one lives, PreferencesFor reads the variables that place the
// preferences folder once, at its first call, instead of at every call: the
// thousand lookups of one load or save of the settings then read the
// environment once. Nothing may change those variables while one lives.
class SettingsPass {
public:
    SettingsPass();
    ~SettingsPass();
    SettingsPass(const SettingsPass&) = delete;
    SettingsPass& operator=(const SettingsPass&) = delete;
};

namespace detail {
// Test hook: writes of preferences files go out in chunks of `chunkBytes`
// with a pause after each, so that a test can stop a process in the middle of
// a write. 0 restores single writes without pauses.
void SetWriteThrottleForTesting(std::size_t chunkBytes, int pauseMicroseconds);
// The two readers of ParsePlist on their own: the direct reader of the form
// SerializePlist writes (false when it leaves the text to the XML parser) and
// the XML parser.
bool ParseWrittenFormForTesting(std::string_view xml, PlistDict& out);
PlistStatus ParseWithXmlParserForTesting(std::string_view xml, PlistDict& out);
}  // namespace detail

}  // namespace pv::prefs
