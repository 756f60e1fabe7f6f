// The menu bar in full-screen display and during modal dialogs: a slideshow
// that runs full-screen hides the bar; while a modal dialog is open the menus
// are disabled and the Edit menu can be switched to a plain form whose Copy
// and Paste items carry plain command keys instead of submenus.
#pragma once

#include "platform/MacTypes.h"

// Hides the menu bar.
void Menuebalkenaus();
// Shows the menu bar again.
void Menuebalkenan();
// Puts the menu bar into its modal state: every menu disabled, and in the
// application menu items 1 and 2 and the Preferences and Quit commands.
void MenuebalkenDeaktivieren();
// Switches the Edit menu (161) into its modal form.
void EditAktivieren();
// Restores the normal state after the last modal dialog closed.
void MenuebalkenAktivieren();
// Runs the initialisers of the modules used here; once at start-up.
void Vollbildfensterutilities_init();

