// Geotagging and the track dialog. Until they are built their routines are
// stand-ins (ShellMenuStandIns.cpp): each records its call in the stand-ins'
// call log and does the least that is sound; a command of its own says in an
// alert that it is not available.
#pragma once

struct Browserrec;

void Applygpx(Browserrec* browser);

void Showgpxdata();

void Deletegps(Browserrec* browser);

// The time-zone dialog: stores "time zone offset"; true on OK.
bool Selecttimezone();
