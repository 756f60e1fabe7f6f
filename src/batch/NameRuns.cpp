/*
 * Replaces the first run of a character in a Pascal string, working on a copy that is written back
 * only when a run was found.
 */
#include "batch/NameRuns.h"

#include <string>

namespace {

// The first run of `zeichen`: its start and length (length 0 when none).
void Lauffinden(const std::string& s, char zeichen, std::size_t& start, std::size_t& laenge) {
    start = s.find(zeichen);
    laenge = 0;
    if (start == std::string::npos) return;
    while (start + laenge < s.size() && s[start + laenge] == zeichen) ++laenge;
}

void Ersetzen(Str255& text, char zeichen, const std::string& durch, bool aufbreite) {
    std::string s = text.str();
    std::size_t start = 0, laenge = 0;
    Lauffinden(s, zeichen, start, laenge);
    if (laenge == 0) return;
    std::string neu = durch;
    if (aufbreite) {
        // At most one of the two steps changes the number: in "##", 7 becomes "07" and 123 becomes
        // "23".
        if (neu.size() < laenge) neu.insert(0, laenge - neu.size(), '0');
        if (neu.size() > laenge) neu.erase(0, neu.size() - laenge);
    }
    s.replace(start, laenge, neu);
    // A Str255 holds at most 255 bytes, and a replacement longer than its run can exceed that.
    if (s.size() > 255) s.resize(255);
    text.assign(s);
}

}  // namespace

void Replacechars(char zeichen, Str255& text, SInt32 zahl) {
    Ersetzen(text, zeichen, std::to_string(zahl < 0 ? 0 : zahl), true);
}

void Replacecharwithstring(char zeichen, Str255& text, const Str255& ersatz) {
    Ersetzen(text, zeichen, ersatz.str(), false);
}
