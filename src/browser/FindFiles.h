// The find-files dialog. Until they are built their routines are stand-ins
// (ShellMenuStandIns.cpp): each records its call in the stand-ins' call log
// and does the least that is sound; a command of its own says in an alert
// that it is not available.
#pragma once

struct Browserrec;

void Browserfilessuchen(Browserrec* browser);
