// The link to the next record of a window kind's list. Most records call it
// Naechstes; the batch record calls it Mfnaechster. List walks that serve
// every kind go through Naechsterverweis.
#pragma once

template <typename Rec>
Rec*& Naechsterverweis(Rec& rec) {
    return rec.Naechstes;
}

struct Mfrec;
Mfrec*& Naechsterverweis(Mfrec& rec);
