// Handing files to a copy of the program that runs already: a second start
// with files sends them in an open-documents event over the running copy's
// socket and ends, so that one screen shows all the images.
#pragma once

namespace pv::shell {

// When another copy of the program serves its socket, sends it the files
// and folders named (argv[1] to argv[argc - 1]) and returns true; the caller
// then ends. False when none runs, nothing is named, or the event could not
// be sent (the caller starts as usual). Paths that name nothing are left out.
bool HandToRunningInstance(int argc, const char* const* argv);

}  // namespace pv::shell
