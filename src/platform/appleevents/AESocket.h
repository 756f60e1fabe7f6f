// Delivery of Apple events between processes of the same user: each
// application that receives events serves a Unix-domain socket named after
// its signature, `pixvane-<signature>.sock`, in $XDG_RUNTIME_DIR (or, when that
// is unset, in a folder pixvane-<uid> of mode 0700 in $TMPDIR or /tmp). The socket is made
// with mode 0600, and every accepted connection is checked with SO_PEERCRED:
// a peer of another user is closed at once and the refusal is logged.
//
// A connection carries frames: a length (4 bytes, big-endian, at most
// kMaxFrameSize) and that many bytes. A request is 'PVrq', the send mode (4),
// the time-out in ticks (4) and the flattened event; the answer is 'PVrs',
// the status (2) and the flattened reply (empty when none is wanted). The
// server's thread checks the event, posts it to the main thread's event
// queue as a high-level event, and for a wanted reply waits until the main
// thread's AEProcessAppleEvent has handled it.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/appleevents/Processes.h"

namespace pv::ae {

constexpr std::size_t kMaxFrameSize = 16u * 1024 * 1024 + 64;
constexpr OSType kPixvaneSignature = FourCC("PXVN");

// The folder of the sockets: the runtime folder ($XDG_RUNTIME_DIR), else
// "pixvane-<user id>" in the temporary folder ($TMPDIR, else /tmp), made
// when missing; empty when it cannot be used (a per-user folder that is not
// ours or not private is refused, and so is a runtime folder of another
// user).
std::string SocketFolder();
// Why the folder of the sockets cannot be used, in words ("the socket folder
// /tmp/pixvane-1000 belongs to user 0, ..."); empty when it can.
std::string SocketFolderProblem();
// When a program answers at the signature's socket but the peer check
// refuses it (another user's program): a text that says the connection was
// refused and why; empty otherwise.
std::string RefusedServer(OSType signature);
// The socket of the signature; empty when the folder cannot be used or the
// path is too long for a socket address.
std::string SocketPath(OSType signature);

// Whether a peer with these credentials may talk to us: only our own user.
bool PeerAllowed(const struct ucred& peer, uid_t self);

// Serves the signature: makes the socket (a stale socket of a process that
// no longer answers is removed first) and starts the server thread. The
// signature becomes this process's signature. dupFNErr when another process
// already serves it, ioErr when the socket cannot be made.
OSErr StartServer(OSType signature);
// Stops the thread, closes the connections and removes the socket.
void StopServer();
bool ServerRunning();
// The signature this process has (StartServer or SetProcessSignature; '????' before).
OSType ProcessSignature();
void SetProcessSignature(OSType signature);

// The process serving the signature: noErr with its serial number, or
// procNotFound when none answers.
OSErr FindApplication(OSType signature, ProcessSerialNumber* psn);
// Finds the application by signature; when none answers, starts the
// executable (posix_spawn, no shell; marked as started to serve an event, see
// LaunchedForEvent in Processes.h) and looks again after 60, then 120, then
// 240 ticks; procNotFound when it has not appeared by then, or the status of
// starting it.
OSErr FindOrLaunchApplication(OSType signature, const std::string& executable, ProcessSerialNumber* psn);
// The application's executable beside the running program (the build
// folder's "pixvane"); empty when that cannot be told.
std::string DefaultApplicationPath();

// The processes that serve a socket in the folder (pid and signature), this
// one included when it serves one.
struct ServingProcess {
    pid_t pid = 0;
    OSType signature = 0;
};
std::vector<ServingProcess> ServingProcesses();

namespace detail {
// Sends a flattened event to the process serving the socket and, for a wanted
// reply, waits for it (timeOutInTicks as AESend takes it).
OSErr SendThroughSocket(const std::string& socketPath, const std::vector<UInt8>& flatEvent, AESendMode mode,
                        SInt32 timeOutInTicks, std::vector<UInt8>& flatReply);
// The socket of the process with this id, found among the serving processes.
std::string SocketOfProcess(pid_t pid);
// Hands the main thread's reply to the server thread waiting with the token.
void CompleteRemote(UInt32 token, OSErr status, std::vector<UInt8> flatReply);
// Sets how long FindOrLaunchApplication waits for a launched program to
// answer (7 s unless set; tests shorten it) and returns the previous value.
int SetLaunchWait(int milliseconds);
}  // namespace detail

}  // namespace pv::ae
