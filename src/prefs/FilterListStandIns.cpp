/*
 * Defines the head of a filter list, nil at start.
 */
#include "prefs/PluginLists.h"

Filtereintrag** G_filterlisthdl = nullptr;
