// The NeuQuant colour quantiser: a one-dimensional self-organising map of
// colour neurons trained on a sample of the image's pixels, whose neurons
// then serve as the palette. Samples are three bytes per pixel; the module
// keeps no view of their meaning (the colour reduction hands them in as
// blue, green, red). The network lives in module state: one quantisation at
// a time, on the main thread.
#pragma once

#include "platform/MacTypes.h"

// Neurons of a full network.
constexpr SInt32 kNeuQuantNetworkSize = 256;

// Stores the samples (3 bytes per pixel, `length` bytes; kept, not copied,
// until learning ends) and places the neurons on the grey diagonal. The
// network has `colours` neurons (2 to 256; 256 is the full network).
void PrvNeuQuantInit(const UInt8* samples, SInt32 length, SInt32 sampleFactor,
                     SInt32 colours = kNeuQuantNetworkSize);
// Trains the network on every sample-factor-th sample (by a prime stride).
// Writes a line to standard error when it begins and when it ends.
void PrvNeuQuantLearn();
// Turns the neurons into 8-bit colours, numbered in network order.
void PrvNeuQuantUnbias();
// Writes the neurons as three bytes each (the sample order), 3 × colours bytes.
void PrvNeuQuantWriteColourMap(UInt8* colourMap);

// The palette of a 32-bit buffer (rows of rowBytes from base, bytes 1 to 3
// of each pixel red, green, blue): the pixels are sampled with factor 10 and
// the `colours` network colours written as red, green, blue bytes into the
// table (3 × colours bytes). The two further results are always set to nil.
// memFullErr when the sample copy cannot be made, paramErr for an empty
// image; noErr otherwise.
SInt32 PrvNeuQuantPalette(Ptr base, SInt32 width, SInt32 height, SInt32 rowBytes, UInt8* table, Ptr* extra1,
                          Ptr* extra2, SInt32 colours = kNeuQuantNetworkSize);
