// The menu-enabling rules of the Edit, Image, Effects, Colors, utilities,
// acquisition and GPS menus and of their submenus come later; until then the
// pass calls these routines, which only record their call and leave the
// menus as their resources (or an earlier pass) made them.
#pragma once

struct Menuefensterzustand;

// Full menu bar: the Edit menu's defaults and the front window's Edit rules
// (Copy, Paste, Clear and Find submenus).
void Editmenueflagssetzen(const Menuefensterzustand& zustand);
// Full menu bar: the page and image navigation submenu 150.
void Navigationsmenueflagssetzen(const Menuefensterzustand& zustand);
// Full menu bar: the Image menu 162.
void Bildmenueflagssetzen(const Menuefensterzustand& zustand);
// Full menu bar: the image submenus (zoom, invert, mirror, rotate, size,
// colour mode, dither).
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
