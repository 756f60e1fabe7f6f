// Photo library albums and their export. Until they are built their routines
// are stand-ins (ShellMenuStandIns.cpp): each records its call in the
// stand-ins' call log and does the least that is sound; a command of its own
// says in an alert that it is not available.
#pragma once

// Scripts menu: export from the photo library; running action file `number`
// (1 is the first) on the image.
void Accessiphotolib(bool flag);
