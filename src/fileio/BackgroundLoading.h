// The background image-loading task. Until they are built their routines are
// stand-ins (CloseImageStandIns.cpp): each records its call in the stand-ins'
// call log and does the least that is sound; a command of its own says in an
// alert that it is not available.
#pragma once

// Ends the background loading task and clears the variable.
void Exitbildloadtask(void*& task);
