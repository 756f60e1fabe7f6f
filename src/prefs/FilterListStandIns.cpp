#include "prefs/FilterListStandIns.h"

Filtereintrag** G_filterlisthdl = nullptr;
