// Bringing a process to the front.
#pragma once

// Brings the Finder to the front.
void Activatefinder();

// Brings the application's own process to the front.
void Activatethisapp();
