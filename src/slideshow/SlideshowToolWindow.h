// The slide show's tool window (its buttons and file list), clicks into the
// show window (stepping, panning, the loupe) and the zoom steps.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Events.h"
#include "platform/ui/HelpTags.h"
#include "platform/ui/MacWindows.h"

// Geometry: 15 buttons of 19 pixels, a list of 10 lines of 12 pixels.
inline constexpr SInt16 kToolfensterbreite = 285;
inline constexpr SInt16 kToolreihe = 19;
inline constexpr SInt16 kToollistenhoehe = 120;
inline constexpr SInt16 kToolzeilenhoehe = 12;
inline constexpr SInt16 kToolzeilen = 10;

// Opens the tool window (with the file list when "slideshow list" is on).
void Slideshowtoolwindowoeffnen();
// Closes the slide show's tool window, keeping its position.
void Slideshowtoolwindowschliessen();
// Shows or hides the file list of an open tool window.
void Slideshowlisteumschalten(bool an);
// Draws the tool window's file list (nothing without a list).
void Dodrawliste();
// The tool window's help tags.
OSStatus Toolwindowhilfe(WindowRef window, Point globalmaus, HMContentRequest anfrage,
                         HMContentProvidedType* geliefert, HMHelpContentPtr inhalt);

// Clicks into the show window and its tool window (local points).
void Klickinslideshow(Point where, const EventRecord& event);
void Klickintoolwindow(Point where, const EventRecord& event);

// One zoom step in or out; with `ampunkt` the image pixel under `where`
// (show window coordinates) stays in place, else the slide is centred.
void Slideshowzoom(bool rein, Point where, bool ampunkt);
// The zoom (percent) one step in or out from `zoom` in the 19 steps of the
// image windows, not below `minimum`.
double Slideshowzoomschritt(double zoom, bool rein, double minimum);
