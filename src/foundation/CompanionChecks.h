// Installation checks of the desktop companions and the first-run companion
// dialog (CompanionChecks.cpp; the files themselves in DesktopFiles.h).
#pragma once

#include "platform/MacTypes.h"

// The file managers' actions ("install cmi"; "install cmi as submenu" puts
// the KDE items into a submenu): written when missing or out of date, and
// always with `flag` non-zero (the preferences' reinstall); the Batch items
// follow the user's Actions folder. At start-up (`flag` 0) and for the
// desktop entry, nothing is written before the first-run dialog was
// answered ("install asked").
void Checkcmi(SInt32 flag);

// The file managers' Batch items follow the Actions folder while the
// program runs: called when the program is idle, it looks at the folder at
// most every two seconds and, when files were added, removed or renamed
// there since the last look (or at the first look), writes the items again
// as Checkcmi(0) does. Nothing before the start-up check was made ("cmi
// asked").
void Checkbatchitems();

// Workflow actions: none on this system; the flag is kept.
void Checkautomator();

// The colour-picker bundle: none to install here (the colour dialog's Web
// page follows "install zpwebcolorpicker"); the flag is kept.
void Checkcolorpickers();

// The desktop entry with its actions ("install services"), written once
// when missing.
void Checkservices();

// The first-run dialogs about the companions and a few display settings
// (dialogs 4040 and 4041), until they are answered with OK ("install
// asked"). Not shown to a program started to serve an event, nor when no
// one could answer.
void Additionsdialog();
