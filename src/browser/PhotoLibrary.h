// Photo library albums and their export. This system has no photo library
// of its own: the albums come from a library's album list copied from a
// Mac into the folder chosen as the alternative library (preferences);
// without one, the commands say so in an alert. An album's pictures are
// found by their image paths, else by their thumbnail paths.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/MacTypes.h"

struct Browserrec;

// Menu: exports the library into a chosen folder, one subfolder per album,
// as copies carrying their captions, comments and ratings (`kopieren`), or
// as links to the pictures; then opens a browser on the export folder.
void Accessiphotolib(bool kopieren);

// Shows album `album` (0-based) of the loaded album data in the browser, in
// the album's order. False when there is no such album.
bool Browserset_iphoto_album(Browserrec* browser, SInt32 album);

namespace pv::browser::photolibrary {

// Loads the album data of the alternative library when "browser user
// alternative iphoto lib" is on and its folder resolves; true when albums
// were found.
bool Albendatenladen();

// Makes "iPhoto Export" in the folder, else the same name followed by 2 to
// 21; the folder itself when none can be made.
std::string Exportordnermachen(const std::string& ziel);

// What an export did: pictures written and the names of those that failed.
struct Exportbericht {
    SInt32 geschrieben = 0;
    std::vector<std::string> fehlgeschlagen;
    bool abgebrochen = false;
    bool volleplatte = false;
};
// Exports every album of the loaded data into the folder. `fortschritt`
// gets the percentage done and stops the export before the next album by
// answering false.
Exportbericht Albenexportieren(const std::string& ordner, bool kopieren,
                               const std::function<bool(SInt32)>& fortschritt);

}  // namespace pv::browser::photolibrary
