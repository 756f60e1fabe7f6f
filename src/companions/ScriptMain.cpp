// pixvane-script: sends the events of a script file to the running
// application (see platform/appleevents/ScriptClient.h).
#include "platform/appleevents/ScriptClient.h"

int main(int argc, char** argv) { return pv::ae::script::ClientMain(argc, argv); }
