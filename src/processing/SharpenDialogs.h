// The sharpen and user-defined filter dialogs.
#pragma once

struct Bildrec;

void Kantenverstaerkung(Bildrec* bild);
void Benutzerdefiniertesfilter(Bildrec* bild);
