// The menus that reach outside the image: the application menu (About), the
// preferences submenu, the Scripts menu, the environments submenu, the
// external editors submenu and the help menus (ScriptsHelpCommands.cpp);
// the Find, GPS, acquisition, catalog and utilities menus
// (UtilityMenuCommands.cpp). The menu dispatch hands each its choices.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Menuekontext;

void Apfelmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);            // 128
void Hilfsprogrammemenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);   // 133
void Scriptmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);           // 157
void Hilfemenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);            // 172
void Einstellungenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);    // 174
void Erfassenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);         // 190
void Suchenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);           // 197
void Katalogmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);          // 201
void Umgebungenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);       // 202
void Gpsmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);              // 499
void Externeeditorenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 704
void Systemhilfemenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);      // -16490

// The help items 0 to 16 (other numbers do nothing): documents, web pages,
// the help-tag setting and the version check.
void Helpmenueauswerten(SInt32 item);
// Opens a document of the help folders by file name (the user's and the
// shared Documentation support folders, then the application's resources).
void Openmanual(const Str255& name);
// Rebuilds the environments submenu 202 from the files of the user's
// Environment support folder.
void Updateenvironmentmenu();
// Opens a web page in the user's web browser; a failure is reported.
void Pvopenwebbrowserwithurl(const Str255& url);

namespace pv::shell {

// Hands a file (a POSIX path) or a web address to the desktop; the status of
// starting the program that shows it.
OSErr OpenOnDesktop(const std::string& pathOrURL);

// Environment files: the ten-byte tag, the record's length and the stored
// image of the main settings record.
inline constexpr SInt32 kEnvironmentHeaderSize = 14;
// Saves the main settings under the name (asks for one when empty); loads
// the environment of that name. False when nothing was saved or loaded.
bool SaveEnvironment(const Str255& name);
bool LoadEnvironment(const Str255& name);

// The program an external editor alias names, or the desktop's default
// when none is chosen, started with the file.
OSErr StartEditor(const FSSpec* editor, const std::string& file);

// Starts the program (a path) with the arguments (args[0] its name), no
// shell involved; the test hook below takes it when set.
OSErr StartProgram(const std::string& program, const std::vector<std::string>& args);

// Acquire item 9: starts the first photo import program of the list that is
// installed (each entry: the program's name, then its arguments); fnfErr
// when none is.
const std::vector<std::vector<std::string>>& PhotoImportPrograms();
OSErr StartPhotoImport();

namespace detail {
// Test hook: while set, desktop openings and editor starts go here instead
// (the editor's path is empty for the desktop's default).
using DesktopOpener = std::function<OSErr(const std::string& program, const std::string& target)>;
void SetDesktopOpener(DesktopOpener opener);
}  // namespace detail

}  // namespace pv::shell
