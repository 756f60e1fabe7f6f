// Placeholder bodies; the real routines are being written.
#include "shell/WindowClosing.h"

bool Bildwirklichschliessen(Bildrec*, bool, OSType) { return false; }
bool Aktstoryboardwirklichschliessen(Storyboardrec*, bool, OSType) { return false; }
void Fensterptrschliessen(WindowRef, OSType) {}
void Alleschliessen(bool, OSType) {}
void Allesichern(bool) {}
SInt32 Aktuellesfenster() { return -1; }
