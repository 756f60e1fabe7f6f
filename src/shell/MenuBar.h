// The application's menu bar: built from the menu bar resources (the full bar
// 130 or the short bar 131, chosen by the setting "show all menu items"),
// adapted once to the application menu, completed with the submenus, the
// menus made at run time (GPS, Scripts, acquisition) and the command keys and
// modifiers that menu resources cannot express. Also the two open-format
// popups and the text tool's font menu.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Menus.h"
#include "records/OpenFormatPopup.h"

// Menu ids of the application.
inline constexpr MenuID kFullMenuBarID = 130;
inline constexpr MenuID kShortMenuBarID = 131;
inline constexpr MenuID kAppMenuID = 128;
inline constexpr MenuID kFileMenuID = 160;
inline constexpr MenuID kEditMenuID = 161;
inline constexpr MenuID kImageMenuID = 162;
inline constexpr MenuID kWindowMenuID = 163;
inline constexpr MenuID kScriptsMenuID = 157;
inline constexpr MenuID kHelpMenuID = 172;
inline constexpr MenuID kPrefsSubmenuID = 174;
inline constexpr MenuID kAcquireMenuID = 190;
inline constexpr MenuID kEnvironmentsMenuID = 202;
inline constexpr MenuID kGPSMenuID = 499;
inline constexpr MenuID kExternalEditorsMenuID = 704;
inline constexpr MenuID kCheckedSubmenuID = 1570;
inline constexpr MenuID kFormatNormalMenuID = 2000;
inline constexpr MenuID kFormatMenuID = 2002;
inline constexpr MenuID kTextFontMenuID = 5011;

// Item numbers of the application menu.
inline constexpr SInt16 kAppAboutItem = 1;
inline constexpr SInt16 kAppPreferencesItem = 3;
inline constexpr SInt16 kAppQuitItem = 5;

// The format popups' string list and position table (kFormatListID,
// kFiltertransferSize, G_filtertransferarr): records/OpenFormatPopup.h.

// Globals of the menu bar.
extern MenuRef G_fonthiermenuhdl;   // menu 5011, nil until first shown
extern bool G_fontvisible;          // menu 5011 is in the menu bar
extern MenuRef G_externalhdl;       // menu 704 (external editors)
extern MenuRef G_scannenmenuhdl;    // menu 190 (acquisition)
extern MenuRef G_formatnormalhdl;   // menu 2000 (open-format popup with the extra item)
extern MenuRef G_formathdl;         // menu 2002 (open-format popup)

// Builds (first build) or rebuilds the menu bar. True when the menu bar
// resource was found and the submenus 202 and 1570 exist.
bool Menueaufbauen(bool firstBuild);
// Builds the open-format popup `menuID` (sorted format names) and fills
// G_filtertransferarr; with `extraItem`, a separator and entry 214 follow.
MenuRef Filtermenueerzueinf(SInt16 menuID, bool extraItem);
// Fills G_filtertransferarr as building both popups does, without building
// them (a command-line run shows neither).
void Formattabellesetzen();
// Builds both popups (G_formatnormalhdl, G_formathdl) unless they are built.
void Formatpopupsbereitstellen();
// Puts the text tool's font menu into the menu bar (in front of the Image
// menu), creating it on first use.
void Showfontmenu();
// Takes the text tool's font menu out of the menu bar (the menu is kept for
// the next Showfontmenu). Does nothing when it is not shown.
void Hidefontmenu();
