#include "foundation/FileNames.h"

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Aliases.h"
#include "platform/corefoundation/CFString.h"
#include "platform/files/Files.h"
#include "platform/text/TextEncoding.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextUtils.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"

namespace {

bool IsAlphanumeric(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Compares byte by byte in Mac Roman, so names of different length are unequal at once.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (pv::text::MacRomanToUpper(UInt8(a[i])) != pv::text::MacRomanToUpper(UInt8(b[i]))) return false;
    return true;
}

// Puts a new entry on top of a recent list; a full list drops its last one.
void PutOnTop(const FSSpec& spec, AliasHandle alias, SInt32& count, AliasHandle* aliases, FSSpec* specs,
              SInt32& changed) {
    if (count >= kRecentItemsMax) {
        // The list owns its aliases, so the last one is disposed before its slot is reused.
        // Lowering the count also leaves room for the shift below to write at index count.
        DisposeHandle(aliases[kRecentItemsMax - 1]);
        aliases[kRecentItemsMax - 1] = nullptr;
        count = kRecentItemsMax - 1;
    }
    // Runs from the back so that no entry is overwritten before it was copied: with 3 entries, 2
    // goes to 3, 1 to 2 and 0 to 1.
    for (SInt32 i = count; i > 0; --i) {
        aliases[i] = aliases[i - 1];
        specs[i] = specs[i - 1];
    }
    // The list takes over the alias here; the caller must not dispose it.
    aliases[0] = alias;
    specs[0] = spec;
    ++count;
    changed = 1;
}

// Requires 0 <= at < count. The alias is disposed before the later entries move down over it.
void RemoveEntry(SInt32 at, SInt32& count, AliasHandle* aliases, FSSpec* specs) {
    DisposeHandle(aliases[at]);
    for (SInt32 i = at; i + 1 < count; ++i) {
        aliases[i] = aliases[i + 1];
        specs[i] = specs[i + 1];
    }
    // After the shift the last handle stands in two slots; clearing the old one leaves each alias
    // with a single place, so it cannot be disposed twice.
    aliases[count - 1] = nullptr;
    specs[count - 1] = FSSpec{};
    --count;
}

bool RememberRecent() { return G_origingParameterPtr && G_origingParameterPtr->Displayrememberrecentfiles != 0; }

}  // namespace

// Splits at the last dot when everything behind it is an ASCII letter or digit: "photo.jpg" gives
// "photo" and "jpg", while "v1.2 final" stays whole because of the space. A name ending in a dot
// loses the dot and yields an empty extension.
void Nameextensionsplitten(Str255& name, Str255& extension) {
    extension.clear();
    const std::string_view v = name.view();
    const std::size_t dot = v.rfind('.');
    if (dot == std::string_view::npos) return;
    const std::string_view tail = v.substr(dot + 1);
    if (!std::all_of(tail.begin(), tail.end(), [](char c) { return IsAlphanumeric(UInt8(c)); })) return;
    // The tail is a view into the name, so it is copied out before the name is shortened.
    extension.assign(tail);
    name.setLength(static_cast<int>(dot));
}

std::string Ganzername(const Str63& macname) {
    const std::string mac = Str255(macname).str();
    std::string ganz;
    if (pv::files::StandInDiskName(mac, ganz)) return ganz;
    if (pv::files::MacNameToDisk(mac, ganz) == noErr) return ganz;
    return mac;
}

// Removes a letters-and-digits extension and keeps at most zeichen characters, counted as code
// points and not as bytes. Unlike in Nameextensionsplitten, a dot at the very end stays.
std::string Namensstamm(const std::string& utf8, std::size_t zeichen) {
    std::string name = utf8;
    const auto punkt = name.rfind('.');
    if (punkt != std::string::npos && punkt + 1 < name.size() &&
        std::all_of(name.begin() + std::ptrdiff_t(punkt) + 1, name.end(),
                    [](unsigned char c) { return std::isalnum(c) != 0; }))
        name.resize(punkt);
    std::size_t gezaehlt = 0, i = 0;
    for (; i < name.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut falls
        // before a lead byte. "Größe" limited to 3 stops at the first byte of "ß", at index 4, and
        // leaves "Grö".
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
        if (gezaehlt == zeichen) break;
        ++gezaehlt;
    }
    name.resize(i);
    return name;
}

bool Stringinpathvorhaengen(const Str255& text, char* buffer, SInt32 capacity, SInt32& length) {
    if (!buffer || capacity <= 0 || length < 0 || length >= capacity) return false;
    const SInt32 n = text.length();
    // The terminating zero needs a place too: with capacity 10 and length 5, a text of 4 fits
    // exactly and one of 5 is refused, leaving the buffer's contents and length as they were.
    if (length + n + 1 > capacity) {
        buffer[length] = 0;
        return false;
    }
    // Source and target overlap, which memmove allows and memcpy does not; the old text must move
    // before the new one is written over its start.
    std::memmove(buffer + n, buffer, static_cast<std::size_t>(length));
    std::memcpy(buffer, text.view().data(), static_cast<std::size_t>(n));
    length += n;
    buffer[length] = 0;
    return true;
}

OSErr Getdirname(SInt32 dirID, SInt16 volume, Str255& name, SInt32& parentID) {
    Str63 macName;
    const OSErr err = Getparentdiridandcurname(volume, dirID, parentID, macName);
    name = err == noErr ? Str255(macName) : Str255();
    return err;
}

// Builds the path from its end, putting each parent in front of what the buffer already holds.
// Starting with "a.png" in folder "Pictures" of volume "Disk", it grows to "/a.png",
// "Pictures/a.png" and finally "Volumes/Disk/Pictures/a.png", without a leading slash. A buffer
// too small gives bdNamErr.
OSErr Getfullpath(SInt16 volume, SInt32 dirID, char* buffer, SInt32 capacity, SInt32& length) {
    constexpr SInt32 kRootDirID = 2;
    SInt32 dir = dirID;
    // The bound ends the walk even if the parent links should form a circle.
    for (int depth = 0; depth < 256; ++depth) {
        Str255 name;
        SInt32 parent = 0;
        if (Getdirname(dir, volume, name, parent) != noErr || name.empty()) break;
        if (!Stringinpathvorhaengen(Str255("/"), buffer, capacity, length) ||
            !Stringinpathvorhaengen(name, buffer, capacity, length))
            return bdNamErr;
        if (dir == kRootDirID) break;
        dir = parent;
    }
    if (!Stringinpathvorhaengen(Str255("Volumes/"), buffer, capacity, length)) return bdNamErr;
    return noErr;
}

void Myctop(const char* text, SInt32 length, Str255& s) {
    s.clear();
    if (!text || length <= 0) return;
    s.assign(std::string_view(text, static_cast<std::size_t>(std::min<SInt32>(length, 255))));
}

void Pvinsertstr255(const Str255& text, Str255& target, SInt16 position) {
    if (position < 1 || position > 255 || position > target.length() + 1) return;
    // Positions count from 1, and length + 1 appends. The inserted text has priority over the
    // target's tail: at most 256 - position characters fit behind the kept front, and whatever
    // then exceeds 255 is cut from the end. "XY" at position 3 of "abcd" gives "abXYcd".
    const std::string_view insert = text.view().substr(0, static_cast<std::size_t>(256 - position));
    std::string result(target.view().substr(0, static_cast<std::size_t>(position - 1)));
    result += insert;
    result += target.view().substr(static_cast<std::size_t>(position - 1));
    target.assign(std::string_view(result).substr(0, 255));
}

// Reads a decimal number from a text field n bytes wide. The position advances by the full width
// even when the field is cut short or lies past the end, so that following fields stay aligned.
// With 7 bytes "0012034", position 4 and n 4, it reads "034", returns 34 and moves to 8; the next
// call returns 0.
SInt32 Zahlausarrayholen(const UInt8* bytes, SInt32 size, SInt32& position, SInt32 n) {
    if (!bytes || n <= 0 || position < 0 || position >= size) {
        if (n > 0) position += n;
        return 0;
    }
    const SInt32 take = std::min(n, size - position);
    Str255 digits;
    digits.assign(std::string_view(reinterpret_cast<const char*>(bytes + position), static_cast<std::size_t>(take)));
    position += n;
    long value = 0;
    StringToNum(digits, &value);
    return static_cast<SInt32>(value);
}

namespace {
// The name of a file as it is on disk: the whole name behind a stand-in
// name (long names, characters Mac Roman lacks).
std::string Plattenname(const FSSpec& spec) {
    std::string name;
    if (pv::files::StandInDiskName(spec.name.view(), name)) return name;
    if (pv::files::MacNameToDisk(spec.name.view(), name) == noErr) return name;
    return std::string(spec.name.view());
}

// Two names (UTF-8) equal when case is ignored.
bool GleicherNameOhneGross(const std::string& a, const std::string& b) {
    CFStringRef x = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(a.data()), CFIndex(a.size()),
                                            kCFStringEncodingUTF8, false);
    CFStringRef y = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(b.data()), CFIndex(b.size()),
                                            kCFStringEncodingUTF8, false);
    // Creating a string fails for bytes that are not valid UTF-8; the bytewise comparison then
    // decides. Whichever strings were made belong to this function and are released below.
    const bool gleich = x && y ? CFStringCompare(x, y, kCFCompareCaseInsensitive) == kCFCompareEqualTo
                               : SameNameIgnoringCase(a, b);
    if (x) CFRelease(x);
    if (y) CFRelease(y);
    return gleich;
}
}  // namespace

void Specrechinzufuegen(const FSSpec& file) {
    if (!RememberRecent() || !G_folderptr) return;
    Folderrec& f = *G_folderptr;
    // The whole names are compared: the listed file where its alias finds
    // it, else under the name it was recorded with.
    const std::string name = Plattenname(file);
    for (SInt32 i = 0; i < f.Recentitemsanz; ++i) {
        FSSpec gelistet = f.Recentitemspecs[i];
        FSSpec aufgeloest;
        if (f.Recentitems[i] && Getaliasspecrec(f.Recentitems[i], aufgeloest) == noErr) gelistet = aufgeloest;
        if (Plattenname(gelistet) == name) {
            // The removal shifts the later entries and lowers the count the loop runs on, so the
            // search ends here.
            RemoveEntry(i, f.Recentitemsanz, f.Recentitems, f.Recentitemspecs);
            break;
        }
    }
    AliasHandle alias = nullptr;
    if (Newaliasfuerfile(file, alias) != noErr || !alias) return;
    PutOnTop(file, alias, f.Recentitemsanz, f.Recentitems, f.Recentitemspecs, f.Recentitemschanged);
}

void Browserspecrechinzufuegen(const FSSpec& folder) {
    if (!RememberRecent() || !G_folderptr) return;
    Folderrec& f = *G_folderptr;
    const std::string name = Plattenname(folder);
    for (SInt32 i = 0; i < f.Recentbrowseritemsanz; ++i) {
        FSSpec resolved;
        const bool haveName = f.Recentbrowseritems[i] && Getaliasspecrec(f.Recentbrowseritems[i], resolved) == noErr;
        // A folder that its alias still finds is compared without regard to case; one known just
        // by its recorded spec must match exactly.
        const bool same = haveName ? GleicherNameOhneGross(Plattenname(resolved), name)
                                   : Plattenname(f.Recentbrowseritemspecs[i]) == name;
        if (same) {
            RemoveEntry(i, f.Recentbrowseritemsanz, f.Recentbrowseritems, f.Recentbrowseritemspecs);
            break;
        }
    }
    AliasHandle alias = nullptr;
    if (Newaliasfuerordner(folder, alias) != noErr || !alias) return;
    PutOnTop(folder, alias, f.Recentbrowseritemsanz, f.Recentbrowseritems, f.Recentbrowseritemspecs,
             f.Recentbrowseritemschanged);
}

std::string Getippternamen(const std::string& altutf8, const std::string& neuroman) {
    return pv::text::Utf8KeepingUnshown(altutf8, neuroman);
}

HFSUniStr255 Unicodenameaus(const std::string& utf8) {
    const std::u16string u = pv::text::Utf8ToUtf16(utf8);
    std::size_t n = std::min<std::size_t>(u.size(), 255);
    // The cut at 255 units must not split a surrogate pair: when the last unit kept is the first
    // half of one, it is dropped too and the length becomes 254.
    if (n < u.size() && n > 0 && u[n - 1] >= 0xD800 && u[n - 1] < 0xDC00) --n;
    HFSUniStr255 h{};
    h.length = UInt16(n);
    std::copy(u.begin(), u.begin() + std::ptrdiff_t(n), h.unicode);
    return h;
}
