// Sending browser files by e-mail: a dialog sets how the copies are made
// (unchanged, or JPEG copies scaled down, run through an action set,
// labelled with their name or marked, optionally without metadata); the
// copies go into a new private folder (or one on the desktop) and the
// desktop's mail program gets a new message with them attached.
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Browserrec;

// Sends files by e-mail: with a browser its drop items (`art` not 0) or its
// selected files (folders skipped), else the one file. userCanceledErr when
// the dialog was cancelled; otherwise the status of the hand-off.
OSErr Browseremailfiles(Browserrec* browser, const FSSpec* datei, SInt16 art);

namespace pv::browserexport {
// How the copies are made.
struct Mailoptionen {
    SInt32 groesse = 5;        // 1 320 x 240, 2 640 x 480, 3 800 x 600, 4 1280 x 960, 5 keep the size
    SInt32 qualitaet = 80;     // JPEG quality of converted copies
    bool name = false;         // draw the file's name under the image
    SInt16 schrift = 0;
    SInt32 schriftgroesse = 12;
    bool markieren = false;    // a red frame and cross over the image
    bool ohnemetadaten = false;
    SInt32 aktion = 1;         // 1 none, n: action set n - 1
};
Mailoptionen Mailoptionenausprefs(SInt32 aktion);
// The name a copy of `quellname` takes in the folder: 7-bit ASCII (at most
// 63 characters), made unique with "_2", "_3" ... after the name cut to 24
// characters; a converted copy ends in ".jpg", tested as such.
std::string Mailname(const std::string& ordner, const std::string& quellname, bool umwandeln);
// Prepares the copy of one file in the folder; its name, empty when the
// file could not be copied or converted.
std::string Emaildateivorbereiten(const std::string& quelle, const std::string& ordner, const Mailoptionen& o);
// The folder for the copies: with `desktop` a new folder on the desktop
// (program string 1151, then with " 2" ... " 98"; the desktop itself when
// none can be made), else a new private folder in the temporary folder.
std::string Mailordneranlegen(bool desktop);
}  // namespace pv::browserexport
