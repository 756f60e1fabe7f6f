// Stand-ins for the sizing and control routines of the layout, file-list and
// clipboard windows that the window event handlers and the zoom box call.
// The owners of those windows replace each with the real routine of the same
// name. Each records its call in the shared stand-in log (WindowStandIns.h)
// and changes nothing: the window already has its new size when they run.
#pragma once

#include "platform/MacTypes.h"

struct Layoutrec;

void Layoutgroessesetzen(Layoutrec* layout, SInt32 width, SInt32 height);
void Layoutcontrolsverschieben(Layoutrec* layout);
void Layoutoffsetsueberpruefen(Layoutrec* layout);
void Layoutcontrolszeichnen(Layoutrec* layout, bool aktiv);
void Listegroessesetzen(SInt32 width, SInt32 height);
void Listecontrolsverschieben();
void Listeoffsetsueberpruefen();
void Listecontrolszeichnen(bool aktiv);
void Clipboardgroessesetzen(SInt32 width, SInt32 height);
void Clipboardcontrolszeichnen(bool aktiv);
