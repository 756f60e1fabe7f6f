// Stand-ins for the selection, layer, frame and list services of the
// document windows that the Edit and Image commands call and that are not
// built yet. Commands of their own record their call and tell the user that
// the command is not available (foundation/NotAvailable.h); helpers that only
// take part in a command record their call and answer "nothing there".
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;
struct Layoutrec;

void Flattenlayer(Bildrec* bild, SInt32 flag);
// Hides the image window's side tool bar.
void Bildhidetools(Bildrec* bild);
// The file-list window's list as text on the clipboard.
void Listeinhaltkopieren();
// Deletes the image's current frame.
void Frameloeschen(Bildrec* bild);
// Layout windows: whether a placed image is selected; removes the selected ones.
bool Layoutbildselektiert(Layoutrec* layout);
void Layoutselektionloeschen(Layoutrec* layout);
// Use the image as the desktop picture.
void Bildalsbackgroundverwenden(Bildrec* bild);

// Marks the content of every image window for redrawing.
void Invalallwindows();
