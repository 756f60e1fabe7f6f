// Installation checks of the companion programs and the first-run companion
// dialog. Until they are built their routines are stand-ins
// (FoundationLoopStandIns.cpp): each records its call in the stand-ins' call
// log and does the least that is sound; a command of its own says in an alert
// that it is not available.
#pragma once

#include "platform/MacTypes.h"

// The contextual-menu plug-in check (`flag` 0 at start-up).
void Checkcmi(SInt32 flag);

void Checkautomator();

void Checkcolorpickers();

void Checkservices();

// The first-run dialogs about the companion programs.
void Additionsdialog();
