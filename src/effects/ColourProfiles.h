// Colour profiles of an image and the colour-management settings: the
// conversion or assignment of a profile file (batch actions), the generic
// profiles kept in the user's Profiles folder, the colour-management dialog
// (DLOG 433) and the profile menu's files.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/ui/Menus.h"

struct Bildrec;

// Converts the pixels of a 32-bit RGB (or CMYK) image from its profile to
// the profile of the file, or assigns that profile when it has none. A
// profile that cannot be read, or a conversion that fails, leaves the pixels
// and the image's profile as they were and returns the status (fnfErr, the
// engine's -1, ...). Other depths and modes: noErr, nothing changes. No undo
// level, no redraw (the batch saves the result).
OSErr Changecolorprofile(Bildrec* bild, const FSSpec& profil, bool batch);
// Makes sure the "CMYK alias", "sRGB alias" and "uncalibrated alias"
// settings name readable profiles, writing "CMYK.icc", "sRGB.icc" and
// "AdobeRGB1998.icc" into the user's Profiles folder where they do not, and
// hands the uncalibrated profile to the drawing bridge.
void Setgenericprofiles();
// The colour-management dialog; with an image (`mitbild`) its profile can be
// assigned there with a live redraw (Cancel puts it back).
void Editcolorsyncprofile(bool mitbild, Bildrec* bild);
// Appends the ".icc" files of the folder (its own directory id in parID),
// sorted by name, skipping folders, links and names beginning with ".".
void Profilmenueergaenzen(const FSSpec& ordner, MenuRef menue);
