// File and resource utilities of the open menu. Until they are built their
// routines are stand-ins (UtilityFileStandIns.cpp): each records its call in
// the stand-ins' call log and does the least that is sound; a command of its
// own says in an alert that it is not available.
#pragma once

void Gifinvertierenauswahlbox();  // invert the GIF headers of a folder's files

void Dateiinresourcekopieren();   // copy a file's data into a resource

void Extractstr();                // extract string lists to a text file
