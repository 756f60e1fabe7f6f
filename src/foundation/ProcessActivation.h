// Bringing a process to the front.
#pragma once

// Brings the file manager to the front: there is none to raise here, so
// nothing happens.
void Activatefinder();

// Brings the application's own process to the front.
void Activatethisapp();
