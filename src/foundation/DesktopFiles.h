// The files that tie the application into the Linux desktop, written into
// the user's XDG folders by the companion checks and the file-mapping
// button:
//
//   $XDG_DATA_HOME/applications/pixvane.desktop     the desktop entry, with
//       its actions (open, browse, slideshow, icon and preview, remove
//       metadata, remove resource fork) and the MIME types we read
//   $XDG_DATA_HOME/kio/servicemenus/pixvane*.desktop  the KDE file manager's
//       service menus, the "Batch" one listing the user's action files
//   $XDG_DATA_HOME/nautilus/scripts/Pixvane/…        GNOME Files scripts
//   $XDG_DATA_HOME/nemo/scripts/Pixvane/…            Nemo scripts
//   $XDG_DATA_HOME/mime/packages/pixvane.xml          our MIME types
//   $XDG_CONFIG_HOME/mimeapps.list                    default application
//       and added associations (only our own lines change)
//
// Every action runs `pixvane-send` with the selected files as separate
// arguments after "--": a file name never becomes part of command or shell
// text. The desktop entry's Exec lines quote the programs' paths by the
// desktop entry rules; the scripts quote them for the shell and pass "$@".
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pv::desktop {

// The programs the files name: the application and its sender.
struct Programs {
    std::string application;
    std::string sender;
};
// The application's and the sender's paths beside the running program.
Programs InstalledPrograms();

struct Command {
    const char* word;   // pixvane-send's command
    const char* id;     // the desktop action's id
    const char* title;  // the menu item's title
};
// The desktop entry's six actions, in menu order.
const std::vector<Command>& EntryCommands();
// The file managers' five commands (no resource-fork removal).
const std::vector<Command>& FileManagerCommands();

// One argument of an Exec line: quoted by the desktop entry rules when it
// holds a reserved character, '%' doubled, and escaped for a string value.
std::string ExecArgument(const std::string& argument);
// A string value (TryExec, a name): backslashes, tabs and line ends escaped,
// a leading blank written "\\s"; nothing quoted.
std::string StringValue(const std::string& text);
// One word for the POSIX shell, in single quotes.
std::string ShellWord(const std::string& word);

// The action files of the folder, as the "Batch" menus list them: plain,
// visible files (folders and names starting with '.' left out), the first
// 100 met, sorted without regard to case. Full paths. `read` tells whether
// the folder could be opened at all.
std::vector<std::string> ActionFiles(const std::string& folder, bool* read = nullptr);
constexpr std::size_t kMostActionFiles = 100;

struct File {
    std::string path;  // absolute
    std::string text;
    mode_t mode = 0644;
};

// The desktop entry (MIME types as given).
std::string DesktopEntry(const Programs& programs, const std::vector<std::string>& mimeTypes);
std::string DesktopEntryPath();
// The file managers' files: service menus and scripts (with the action
// files' Batch items); `submenu` puts the KDE items into a "Pixvane"
// submenu. The Batch menus are there whenever the Actions folder could be
// read (`actionsFolderRead`): with no action file they hold the one item
// "NoActionItems", which runs pixvane-send's kNoActionWord (the application
// started or found, nothing sent).
std::vector<File> FileManagerFiles(const Programs& programs, bool submenu, const std::vector<std::string>& actions,
                                   bool actionsFolderRead = true);
// pixvane-send's command that only starts or finds the application.
constexpr char kNoActionWord[] = "front";

// Writes each file (folders made as needed) through a new file renamed over
// the old one; a file whose text and mode are already right is left alone
// unless `force`. True when all are in place; `changed` counts the writes.
bool WriteFiles(const std::vector<File>& files, bool force, int* changed = nullptr);
// Removes earlier files of ours that the new set no longer has (the Batch
// items of action files that went away). Only names we write are touched.
void RemoveStaleScripts(const std::vector<File>& keep);

// Tells the desktop's database of the user's entries about them (the file
// managers offer an entry for its MIME types only once it is listed there):
// update-desktop-database on $XDG_DATA_HOME/applications. False when the
// program is missing or fails.
bool UpdateDesktopDatabase();

// XDG base folders (the defaults when the variables are unset or relative).
std::string DataHome();
std::string ConfigHome();

}  // namespace pv::desktop
