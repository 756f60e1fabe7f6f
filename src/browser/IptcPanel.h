// The IPTC panel of the browser. Until they are built their routines are
// stand-ins (BrowserClickStandIns.cpp, BrowserContextCommandStandIns.cpp):
// each records its call in the stand-ins' call log and does the least that is
// sound; a command of its own says in an alert that it is not available.
#pragma once

struct Browserrec;

void Browseriptcfensterloeschen(Browserrec* browser);

void Browseriptcfensteroeffnen(Browserrec* browser);

// Whether this version has the IPTC panel: a window opened with "browser show
// iptc window" on opens without it (and keeps the setting) while it has none.
bool Browseriptcfensterverfuegbar();
