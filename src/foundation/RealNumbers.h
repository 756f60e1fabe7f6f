// Real numbers and length units as dialogs read and show them: tolerant
// parsing ('.' or ',' as the decimal mark, stray characters dropped),
// fixed-point formatting with the system's decimal separator, and the
// conversion between centimetres and inches ("metric numbers").
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/MacWindows.h"

double Stringinextended(const Str255& s);
void Extendedinstring(double x, SInt16 decimals, Str255& s, bool systemSeparator);
double Cminzollumrechnen(double x);
double Zollincmumrechnen(double x);
// x unchanged with centimetres selected; else x inches in centimetres.
double Incmholen(double x);
// The number as Setzeitemtextausextended writes it into a dialog item: the
// system's decimal separator, and with `withUnit` a blank and the unit name
// (program string 258 for centimetres, 259 for inches).
void Extendedmiteinheit(double x, SInt16 decimals, bool withUnit, Str255& s);

// Writes x as Extendedmiteinheit does (always with the system's decimal
// separator, and with `withUnit` a blank and the unit name) into the text
// item of the dialog.
void Setzeitemtextausextended(DialogRef dialog, SInt16 item, double x, SInt16 decimals, bool withUnit);
// Stringinextended of the item's text.
double Holeitemtextalsextended(DialogRef dialog, SInt16 item);
