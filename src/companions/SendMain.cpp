// pixvane-send: hands files to the running application (see
// platform/appleevents/CompanionSend.h).
#include "platform/appleevents/CompanionSend.h"

int main(int argc, char** argv) { return pv::ae::companion::Main(argc, argv); }
