// File utilities of the utilities menu, not built yet: each records its call
// (windows/WindowStandIns.h) and tells the user that the command is not
// available yet. The issue that builds a routine replaces it here under the
// same name.
#pragma once

void Gifinvertierenauswahlbox();  // invert the GIF headers of a folder's files
void Dateiinresourcekopieren();   // copy a file's data into a resource
void Extractstr();                // extract string lists to a text file
