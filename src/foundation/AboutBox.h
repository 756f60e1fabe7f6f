// The About box. Until they are built their routines are stand-ins
// (FoundationMenuStandIns.cpp): each records its call in the stand-ins' call
// log and does the least that is sound; a command of its own says in an alert
// that it is not available.
#pragma once

void Information();          // the About box
