// The menu enabling pass: brings every menu up to date with the application's
// state before the user chooses from it. No record of the program holds item
// states: every pass derives them from the windows' records, the clipboard
// and the settings, and rebuilds the menus whose content is a list (recent
// items, recent browser folders, the Window menu's window list, Scripts).
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Browserrec;
struct Layoutrec;
struct Mfrec;

// Menu ids and items the pass works on beyond those of shell/MenuBar.h.
inline constexpr SInt16 kRecentFoldersMenuID = 145;
inline constexpr SInt16 kRecentItemsMenuID = 146;
inline constexpr SInt16 kNewSubmenuID = 149;
inline constexpr SInt16 kShortCommandsMenuID = 141;
inline constexpr SInt16 kReopenMenuID = 196;
inline constexpr SInt16 kWindowFirstListItem = 26;  // the first window item of the Window menu

// `modifiers` are the event's modifier flags (only the option key is read).
void Menueflagssetzen(SInt16 modifiers);

// The number of items of the recent items menu 146 and of the recent browser
// folders menu 145 (separator and the clear item included) after the last
// pass, for the menu dispatch.
extern SInt16 G_recentitemsmenuanz;
extern SInt16 G_recentfoldersmenuanz;

// What a pass derives from the front window and the settings at its start;
// the rules of every menu read these terms. All image terms are false when no
// image is front, except noMovie and notCapture, which are then true.
struct Menuefensterzustand {
    bool optionKey = false;        // bit 11 of the modifiers

    Bildrec* bild = nullptr;       // the front image (front non-floating window or its palette)
    bool imageFront = false;
    Browserrec* browser = nullptr;
    bool browserFront = false;
    Layoutrec* layout = nullptr;
    bool layoutFront = false;
    bool listFront = false;        // the file-list window
    bool storyboardFront = false;
    Mfrec* batch = nullptr;
    bool batchFront = false;
    SInt32 selectedCount = 0;      // browser front: its selected entries

    SInt32 depth = 0;
    bool hasSelection = false;
    bool rectangularSelection = false;
    bool hasAlpha = false;
    SInt32 layers = 0;
    bool singleImage = false;      // no frames
    bool framesLikeGif = false;
    bool framesEditable = false;   // a single image, or frames like GIF
    SInt32 frameCount = 0;
    SInt32 currentFrame = 0;
    bool noMovie = true;
    bool notCapture = true;
    bool textBoxOpen = false;

    bool showAll = false;          // "show all menu items"
    bool saveShown = false;        // "show save command"
};

// Derives the terms above (the first step of every pass).
Menuefensterzustand Menuefensterzustandholen(SInt16 modifiers);

namespace pv::shell {
// The reference value of a recent menu's clear item; the entries carry their
// slot (from 1).
inline constexpr UInt32 kRecentClearReference = 0x7FFFFFFF;
// Program string n as the menus show it: the text of the program's string
// lists, or the menu's built-in text while the lists do not hold it.
Str255 MenuMessage(SInt16 n);
}  // namespace pv::shell
