// The enabling rules of the Edit menu with its Copy, Paste, Clear and Find
// submenus and the page navigation submenu, of the Image, Effects and Colors
// menus with the image submenus, and of the utilities, acquisition and GPS
// menus. The pass (shell/MenuEnabling.h) calls them in this order with the
// terms it derived from the front window.
#pragma once

struct Menuefensterzustand;

// Full menu bar: the Edit menu's defaults and the front window's Edit rules
// (Copy, Paste, Clear and Find submenus).
void Editmenueflagssetzen(const Menuefensterzustand& zustand);
// Full menu bar: the page and image navigation submenu 150.
void Navigationsmenueflagssetzen(const Menuefensterzustand& zustand);
// Full menu bar: the Image menu 162.
void Bildmenueflagssetzen(const Menuefensterzustand& zustand);
// Full menu bar: the image submenus (invert, rotate, colour mode, mirror,
// zoom, size, dither).
void Bilduntermenueflagssetzen(const Menuefensterzustand& zustand);
// Full menu bar: the Effects menu 132 and the Colors menu 164.
void Effektfarbmenueflagssetzen(const Menuefensterzustand& zustand);
// Full menu bar: the alpha-channel submenu 198 and the channels and frames
// submenu 148.
void Alphakanalmenueflagssetzen(const Menuefensterzustand& zustand);
// Full menu bar: the acquisition submenu 190.
void Scannenmenueflagssetzen(const Menuefensterzustand& zustand);
// The utilities submenu 133: with fileListItem its item 3 (full menu bar
// only), otherwise its items 6 and 8 to 11 (both menu bars).
void Utilitymenueflagssetzen(const Menuefensterzustand& zustand, bool fileListItem);
// Both menu bars: the GPS menu 499.
void Gpsmenueflagssetzen(const Menuefensterzustand& zustand);
