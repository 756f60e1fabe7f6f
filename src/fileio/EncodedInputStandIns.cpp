/*
 * Answers every decoder call with "not encoded" after logging the routine, file name and data
 * length through one helper; the buffer is never read and `datei` stays unchanged.
 */
#include "fileio/EncodedInput.h"

#include <string_view>

#include "windows/WindowStandIns.h"

namespace {
void Record(const char* routine, const FSSpec& datei, SInt32 laenge) {
    // The name is a Pascal string whose first byte holds the length, so for "a.jpg" the view
    // starts at byte 1 and spans 5 bytes.
    pv::standins::RecordCall(routine, nullptr, nullptr, laenge,
                             std::string_view(reinterpret_cast<const char*>(datei.name.data + 1), datei.name.length()));
}
}  // namespace

Boolean Macbinaryauspacken(FSSpec& datei, Ptr, SInt32 laenge, SInt32, Prozentdialogrec*) {
    Record("Macbinaryauspacken", datei, laenge);
    return false;
}

Boolean Base64auspacken(FSSpec& datei, Ptr, SInt32 laenge, SInt32, Prozentdialogrec*) {
    Record("Base64auspacken", datei, laenge);
    return false;
}

Boolean Yencauspacken(FSSpec& datei, Ptr, SInt32 laenge, SInt32, Prozentdialogrec*) {
    Record("Yencauspacken", datei, laenge);
    return false;
}

Boolean Uuencodeauspacken(FSSpec& datei, Ptr, SInt32 laenge, SInt32, Prozentdialogrec*) {
    Record("Uuencodeauspacken", datei, laenge);
    return false;
}

Boolean Mimetesten(FSSpec& datei, Ptr, SInt32 laenge, SInt32, Prozentdialogrec*, bool, FSSpec& ordner,
                   SInt32& teile) {
    Record("Mimetesten", datei, laenge);
    // Both outputs are reset even though the answer is false, so no folder or count from an
    // earlier call survives.
    ordner = FSSpec{};
    teile = 0;
    return false;
}
