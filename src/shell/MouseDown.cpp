// Placeholder bodies; the real dispatch is being written.
#include "shell/MouseDown.h"

void Mausklickauswerten(const EventRecord&, SInt16, WindowRef) {}
void Twainnachbearbeiten() {}
