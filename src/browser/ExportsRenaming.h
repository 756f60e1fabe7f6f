// Handing browser files on: uploading them to a server (SFTP, FTPS or
// HTTPS; the password in the desktop's secret store), laying them out in a
// web-album folder, the disc-authoring export (a dated folder of the images,
// converted to JPEG on request), and renaming them by a pattern.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"

struct Browserrec;
struct Prozentdialogrec;

// `art` 1 converts the images to JPEG, 0 copies them as they are.
void Export_idvd(Browserrec* browser, SInt16 art);

void Browserjalbum(Browserrec* browser);

void Browserupload(Browserrec* browser);

// Renames the selected files and folders by the rename dialog's pattern
// (RenameFiles.cpp) and re-reads the browser.
void Browserrenamefiles(Browserrec* browser);

namespace pv::browserexport {
struct Gewaehlt;
// The address of an item: server, folder (with "/" added when missing) and
// the URL-encoded name.
std::string Hochladeadresse(const std::string& server, const std::string& ordner, const std::string& name);
// A name in 7-bit ASCII (accented letters to their base letters, others
// "_"), at most 255 characters.
std::string Siebenbitname(const std::string& utf8);
// Uploads the files and folders in order under their 7-bit names, stopping
// at the first failure; its status (see bridges/PrvUpload.h).
OSErr Hochladen(const std::vector<std::string>& pfade, const std::string& server, const std::string& ordner,
                const std::string& benutzer, const std::string& passwort, bool ueberschreiben,
                Prozentdialogrec* fortschritt, std::string* detail);
// Fills the album folder from the selection: copies, and the list files
// "albumfiles.txt", "comments.properties" and "meta.properties" (lines
// ended by CR LF, as long as the names need). False when a list file
// cannot be made.
bool Albumexport(const std::vector<Gewaehlt>& auswahl, const std::string& album);
// Fills one album folder from one source folder (recursively), taking the
// files the ignore lists let through; false when a copy was stopped.
bool Albumordnerkopieren(const std::string& quelle, const std::string& album);
// The name a file takes in the export folder: its own, else its name
// without extension cut to 24 characters, "_", 2, 3 ... and ".jpg".
std::string Dvdzielname(const std::string& ordner, const std::string& name);
// Writes the files into "Pixvane iDVD Export/<date, time>" in the documents
// folder, converted to JPEG (quality 95, 72 ppi, matched to the display
// when they carry a profile) or copied; the folder's path (empty when it
// cannot be made). Files that cannot be opened are left out.
std::string Dvdexport(const std::vector<std::string>& dateien, bool umwandeln, const std::string& dokumente);
}  // namespace pv::browserexport
