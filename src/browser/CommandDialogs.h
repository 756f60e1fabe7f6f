// The parameter dialogs of the browser's file commands that show settings
// and store them back (CommandDialogs.cpp): number fields and check boxes,
// or one text field.
#pragma once

#include <initializer_list>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"
#include "prefs/Parameterrec.h"

// The settings the commands read and their dialogs store.
inline Parameterrec& Befehlseinstellungen() { return *G_origingParameterPtr; }

struct Befehlsfeld {
    SInt16 item;
    SInt32* wert;
};

// Dialog `id` at the remembered position of slot `slot`: the number fields
// and check boxes show their values (the first field selected); item
// `weiter` (1 or 2) stores them and ends, the other of items 1 and 2
// cancels. True when stored.
bool Befehlsdialog(SInt16 id, SInt16 slot, std::initializer_list<Befehlsfeld> zahlen,
                   std::initializer_list<Befehlsfeld> kaestchen, SInt16 weiter = 1);
// The same with one text field.
bool Befehlstextdialog(SInt16 id, SInt16 slot, SInt16 feld, Str255& text, SInt16 weiter = 1);
