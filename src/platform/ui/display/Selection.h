// The desktop clipboard: the scrap meets the X11 CLIPBOARD selection.
//
// While the bridge runs, every new scrap (ClearCurrentScrap) makes our own
// unmapped window the selection's owner, and a service thread answers other
// programs' requests from the scrap: TARGETS, image/png ('PNGf'), UTF8_STRING,
// text/plain and text/plain;charset=utf-8 (from 'utxt' or 'TEXT'),
// text/uri-list ('furl') and every other flavour as our private target
// "application/x-pixvane-XXXXXXXX" (the type's code in hex). Data above
// 64 KiB goes by INCR.
//
// When another program owns the selection, the scrap's readers take its
// image/png, image/bmp ('BMPf'), image/jpeg ('JPEG'), text (as 'utxt' and
// 'TEXT') and uri list ('furl'); private targets are taken only from our own
// window, that is never from another program. An incoming transfer is capped
// at 256 MiB; one step waits at most two seconds for the other program.
//
// Without a display (headless) nothing of this runs and the scrap stays
// inside the process.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/MacTypes.h"

namespace pv::ui::selection {

// Connects to the display named by DISPLAY (or `display` when not empty) and
// starts serving; false when no display can be reached. Running already: true.
bool Start(const std::string& display = std::string());
void Stop();
bool Active();

// Makes our window the CLIPBOARD's owner (the scrap was just cleared).
void Claim();

// Another program's clipboard, when it holds one that we have not taken yet:
// true and its flavours (replacing the scrap) in `flavours`; false when the
// scrap in the process is current (we own the selection, nobody does, or
// nothing changed since the last import).
bool ImportIfChanged(std::vector<std::pair<FourCharCode, std::vector<UInt8>>>& flavours);

// The X target name of a flavour (its private name for our own flavours).
std::string TargetOfFlavor(FourCharCode type);

}  // namespace pv::ui::selection
