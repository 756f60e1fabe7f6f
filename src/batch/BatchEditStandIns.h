// Stand-in for the batch window's Select All, not built yet: it records its
// call and tells the user that the command is not available.
#pragma once

struct Mfrec;

void Mehrfachselectall(Mfrec* mf);
