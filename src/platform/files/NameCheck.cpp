/*
 * Turns typed text into an HFSUniStr255 and back by swapping ":" and "/"; the disk form is built
 * on the way in only to validate and measure the name.
 */
#include "platform/files/NameCheck.h"

#include <algorithm>

#include "platform/text/TextEncoding.h"

namespace pv::files {

OSErr TypedNameToUnicode(std::u16string_view typed, HFSUniStr255& name) {
    if (typed.empty() || typed == u"." || typed == u"..") return bdNamErr;
    if (typed.find(u'/') != std::u16string_view::npos || typed.find(u'\0') != std::u16string_view::npos)
        return bdNamErr;
    std::u16string swapped(typed);
    std::replace(swapped.begin(), swapped.end(), u':', u'/');
    std::string disk;
    const OSErr err = UnicodeNameToDisk(swapped, disk);
    if (err != noErr) return err;
    // UnicodeNameToDisk limits UTF-16 units, not bytes: 200 "é" pass there but take 400 bytes in
    // UTF-8.
    if (disk.size() > kMaxDiskNameBytes) return errFSNameTooLong;
    name = HFSUniStr255{};
    name.length = UInt16(swapped.size());
    // Fits the array, as UnicodeNameToDisk has refused more than 255 units.
    std::copy(swapped.begin(), swapped.end(), name.unicode);
    return noErr;
}

std::u16string UnicodeNameAsTyped(const HFSUniStr255& name) {
    // A length field above 255 would read past the array, so it is capped.
    std::u16string text(reinterpret_cast<const char16_t*>(name.unicode), std::min<std::size_t>(name.length, 255));
    std::replace(text.begin(), text.end(), u'/', u':');
    return text;
}

}  // namespace pv::files
