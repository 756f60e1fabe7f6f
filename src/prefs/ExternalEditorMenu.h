// The external-editor menu. Until it is built the routine is a stand-in
// (PluginLoopStandIns.cpp) that records its call.
#pragma once

// Rebuilds the external-editor menu.
void Updatefiltermenu();
