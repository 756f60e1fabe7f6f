// The Apple-event socket: the server thread of this process, and the client
// side that reaches another process's server.

#include "platform/appleevents/AESocket.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/appleevents/AEInternal.h"
#include "platform/bytes/ByteReader.h"
#include "platform/bytes/ByteWriter.h"
#include "platform/detail/WaitClock.h"

namespace pv::ae {

namespace {

// Carries flattened Apple events between processes of one user over Unix stream sockets, one
// socket per application signature. SendThroughSocket connects, writes a request frame and reads a
// response frame. On the serving side AcceptLoop gives each accepted connection a thread,
// HandleRequest posts the event for the main thread, and CompleteRemote hands status and reply
// back through the pending table under a token. g_serverMutex guards which server exists and is
// taken before the server's own mutex, which guards the pending table and the connection list.
constexpr OSType kRequestMagic = FourCC("PVrq");
constexpr OSType kResponseMagic = FourCC("PVrs");
// How long a connection may take to deliver a frame it has started, and how
// long a sender waits for the receipt of an event that wants no reply.
constexpr int kFrameTimeoutMs = 5000;
// 3600 ticks at 60 a second are one minute.
constexpr int kDefaultTimeoutTicks = 3600;

std::atomic<OSType> g_signature{FourCC("????")};

// ---- Frames

bool WriteAll(int fd, const UInt8* p, std::size_t n) {
    while (n) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE
        // would by default end the process. send may take only part of the data, hence the loop.
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= std::size_t(w);
    }
    return true;
}

// The length is big-endian and does not count its own four bytes: a body of 300 bytes is preceded
// by 00 00 01 2C.
bool WriteFrame(int fd, const std::vector<UInt8>& body) {
    const UInt8 len[4] = {UInt8(body.size() >> 24), UInt8(body.size() >> 16), UInt8(body.size() >> 8),
                          UInt8(body.size())};
    return WriteAll(fd, len, 4) && WriteAll(fd, body.data(), body.size());
}

// Milliseconds left until the deadline (-1: none).
int Remaining(std::chrono::steady_clock::time_point deadline, bool none) {
    if (none) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A passed deadline gives 0, never a negative number, since poll would take that as no limit.
    // The cap of one hour keeps the value within an int; ReadAll simply asks again when poll
    // returns early.
    return left.count() < 0 ? 0 : int(std::min<long long>(left.count(), 1000LL * 3600));
}

enum class ReadResult { Ok, Closed, TimedOut, Bad };

// Reads n bytes before the deadline; stop (when given) is checked about
// every tenth of a second.
ReadResult ReadAll(int fd, UInt8* p, std::size_t n, std::chrono::steady_clock::time_point deadline, bool noDeadline,
                   const std::atomic<bool>* stop) {
    while (n) {
        if (stop && stop->load()) return ReadResult::Closed;
        int wait = Remaining(deadline, noDeadline);
        // Less than a whole millisecond left also counts as timed out, because Remaining rounds
        // down.
        if (wait == 0) return ReadResult::TimedOut;
        // With a stop flag no single poll lasts longer than 100 ms, so the flag is seen even on a
        // connection without a deadline. When the slice runs out, poll gives 0 and the loop starts
        // over.
        if (stop && (wait < 0 || wait > 100)) wait = 100;
        pollfd pfd{fd, POLLIN, 0};
        const int r = ::poll(&pfd, 1, wait);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return ReadResult::Bad;
        if (r == 0) continue;
        const ssize_t got = ::recv(fd, p, n, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got == 0) return ReadResult::Closed;
        if (got < 0) return ReadResult::Bad;
        p += got;
        n -= std::size_t(got);
    }
    return ReadResult::Ok;
}

// Reads one frame. The length is checked before anything is allocated, and
// once a frame has begun the rest must come within kFrameTimeoutMs.
ReadResult ReadFrame(int fd, std::vector<UInt8>& body, std::chrono::steady_clock::time_point deadline,
                     bool noDeadline, const std::atomic<bool>* stop) {
    UInt8 len[4];
    // The first byte is read alone under the caller's deadline, because a connection may stay idle
    // between frames. An end of the connection here is a normal Closed.
    ReadResult r = ReadAll(fd, len, 1, deadline, noDeadline, stop);
    if (r != ReadResult::Ok) return r;
    const auto frameDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFrameTimeoutMs);
    r = ReadAll(fd, len + 1, 3, frameDeadline, false, stop);
    // An end inside a frame means that it was cut off, so Closed becomes Bad from here on.
    if (r != ReadResult::Ok) return r == ReadResult::Closed ? ReadResult::Bad : r;
    const std::size_t n = std::size_t(len[0]) << 24 | std::size_t(len[1]) << 16 | std::size_t(len[2]) << 8 | len[3];
    if (n > kMaxFrameSize) return ReadResult::Bad;
    // A length of 0 is accepted and gives an empty body; the callers then fail to read their magic
    // from it.
    body.assign(n, 0);
    r = ReadAll(fd, body.data(), n, frameDeadline, false, stop);
    if (r != ReadResult::Ok) return r == ReadResult::Closed ? ReadResult::Bad : r;
    return ReadResult::Ok;
}

// Body layout: the magic, the status in two bytes, then the flattened reply up to the frame's end.
// The reply is empty for a bare receipt or an error.
std::vector<UInt8> Response(OSErr status, const std::vector<UInt8>& flatReply) {
    bytes::ByteWriter w;
    w.fourcc(kResponseMagic);
    w.s16be(status);
    w.bytes(flatReply.data(), flatReply.size());
    return w.take();
}

// The credentials come from the kernel, not from anything the other side writes, so PeerAllowed
// can decide on them.
bool PeerCredentials(int fd, ucred& cred) {
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred;
}

// Letters and digits stand as they are and other bytes become % and two hex digits, so 'ab 1'
// gives ab%201. A slash in a signature becomes %2F and cannot split the path.
std::string SignatureName(OSType signature) {
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned char c = UInt8(signature >> shift);
        if (std::isalnum(c)) {
            s.push_back(char(c));
        } else {
            s.push_back('%');
            s.push_back(hex[c >> 4]);
            s.push_back(hex[c & 15]);
        }
    }
    return s;
}

// The inverse of SignatureName, for names found in the socket folder: pixvane-ab%201.sock gives
// 'ab 1'. Names with another prefix or suffix, a broken escape, lowercase hex digits or a result
// other than four bytes are refused.
bool SignatureFromName(const std::string& name, OSType& signature) {
    constexpr std::string_view prefix = "pixvane-", suffix = ".sock";
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string mid = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    std::vector<UInt8> bytes;
    for (std::size_t i = 0; i < mid.size(); ++i) {
        if (mid[i] == '%') {
            // Both hex digits must still lie inside the name.
            if (i + 2 >= mid.size()) return false;
            auto hex = [](char c) {
                if (c >= '0' && c <= '9') return c - '0';
                if (c >= 'A' && c <= 'F') return c - 'A' + 10;
                return -1;
            };
            const int hi = hex(mid[i + 1]), lo = hex(mid[i + 2]);
            if (hi < 0 || lo < 0) return false;
            bytes.push_back(UInt8(hi << 4 | lo));
            i += 2;
        } else {
            bytes.push_back(UInt8(mid[i]));
        }
    }
    if (bytes.size() != 4) return false;
    signature = OSType(bytes[0]) << 24 | OSType(bytes[1]) << 16 | OSType(bytes[2]) << 8 | bytes[3];
    return true;
}

bool MakeAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // A path that would fill sun_path completely is refused too, so that the zero byte left by
    // memset always ends it.
    if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.data(), path.size());
    return true;
}

// A connected socket to path whose server is of our own user; -1 when none
// answers (*refused tells that something listened but was not ours).
int Connect(const std::string& path, ucred* serverCred = nullptr) {
    sockaddr_un addr;
    if (!MakeAddress(path, addr)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int r;
    do r = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    while (r < 0 && errno == EINTR);
    ucred cred{};
    // The server is checked before any event is sent to it. A socket with no listener and one of
    // another user both give -1; RefusedServer tells them apart.
    if (r < 0 || !PeerCredentials(fd, cred) || !PeerAllowed(cred, ::geteuid())) {
        ::close(fd);
        return -1;
    }
    if (serverCred) *serverCred = cred;
    return fd;
}

// ---- The server

struct Pending {
    // One sender waiting for a reply. Its connection thread adds the entry and erases it;
    // CompleteRemote fills it in between, under the server's mutex.
    bool done = false;
    OSErr status = noErr;
    std::vector<UInt8> reply;
};

// Everything one running server owns. StartServer sets listenFd, wake, path and signature before
// the acceptor thread starts, and they do not change while it runs, so the threads read them
// without the mutex.
struct Server {
    std::mutex mutex;
    std::condition_variable replied;
    std::map<UInt32, Pending> pending;
    UInt32 nextToken = 1;

    std::atomic<bool> stop{false};
    int listenFd = -1;
    // A pipe whose only purpose is to end the acceptor's poll: StopServer writes to wake[1] and
    // AcceptLoop polls wake[0].
    int wake[2] = {-1, -1};
    std::string path;
    OSType signature = 0;
    std::thread acceptor;
    struct Connection {
        // The descriptor stays open until the thread has been joined. ReapConnections or
        // StopServer closes it, so its number cannot be reused while StopServer may still shut it
        // down.
        int fd = -1;
        std::atomic<bool> done{false};
        std::thread thread;
    };
    std::list<std::unique_ptr<Connection>> connections;
};

std::mutex g_serverMutex;  // guards g_server itself (start and stop)
Server* g_server = nullptr;

void Log(const char* text, long value) {
    std::fprintf(stderr, "[PV] Apple event socket: %s %ld\n", text, value);
}

// One request: check it, post it to the main thread and answer.
void HandleRequest(Server& s, int fd, const ucred& peer, const std::vector<UInt8>& frame) {
    // A request holds the magic, the send mode and the timeout in ticks, four bytes each, and then
    // the flattened event.
    bytes::ByteReader r(frame);
    const OSType magic = r.fourcc();
    const AESendMode mode = AESendMode(r.u32be());
    const SInt32 timeout = r.s32be();
    if (!r.ok() || magic != kRequestMagic) {
        WriteFrame(fd, Response(errAECorruptData, {}));
        return;
    }
    AppleEvent event;
    if (UnflattenDesc(r.view(r.remaining()), &event) != noErr || !event.dataHandle ||
        event.dataHandle->kind != detail::Kind::Event) {
        AEDisposeDesc(&event);
        WriteFrame(fd, Response(errAECorruptData, {}));
        return;
    }
    AEEventClass cls = 0;
    AEEventID id = 0;
    OSErr err = AEGetAttributePtr(&event, keyEventClassAttr, typeType, nullptr, &cls, 4, nullptr);
    if (err == noErr) err = AEGetAttributePtr(&event, keyEventIDAttr, typeType, nullptr, &id, 4, nullptr);
    // Who sent it, as the receiver sees it.
    const SInt16 source = kAELocalProcess;
    const SInt32 pid = peer.pid;
    const ProcessSerialNumber from = ProcessNumberOf(peer.pid);
    // These attributes are put on here, from the peer's credentials, and the event is flattened
    // again, so the receiver sees the connected process as the sender whatever the request itself
    // carried.
    if (err == noErr) err = AEPutAttributePtr(&event, keyEventSourceAttr, typeSInt16, &source, sizeof source);
    if (err == noErr) err = AEPutAttributePtr(&event, keySenderPIDAttr, typeSInt32, &pid, sizeof pid);
    if (err == noErr)
        err = AEPutAttributePtr(&event, keyOriginalAddressAttr, typeProcessSerialNumber, &from, sizeof from);
    std::vector<UInt8> flat;
    if (err == noErr) err = FlattenDesc(event, flat);
    AEDisposeDesc(&event);
    if (err != noErr) {
        WriteFrame(fd, Response(errAECorruptData, {}));
        return;
    }
    const AESendMode replyMode = mode & kAEReplyModeMask;
    // An event that wants no reply travels with token 0 and is answered at once. The receipt tells
    // that the event was posted, not that it was handled.
    if (replyMode != kAEWaitReply && replyMode != kAEQueueReply) {
        ui::PostHighLevelEvent(cls, id, detail::MakeEnvelope(0, mode, flat));
        WriteFrame(fd, Response(noErr, {}));
        return;
    }
    UInt32 token;
    {
        std::lock_guard lock(s.mutex);
        token = s.nextToken++;
        // 0 means no waiting sender in the envelope, so it is skipped when the counter wraps:
        // after 0xFFFFFFFF the next token is 1.
        if (token == 0) token = s.nextToken++;
        // The entry must exist before the event is posted. The main thread could otherwise finish
        // first, and CompleteRemote would find no token and drop the reply.
        s.pending[token] = Pending{};
    }
    ui::PostHighLevelEvent(cls, id, detail::MakeEnvelope(token, mode, flat));
    const bool forever = timeout == kNoTimeOut;
    // A default or negative timeout becomes 3600 ticks, which makes the deadline below 60000 +
    // 1000 ms. kNoTimeOut has already been caught by forever, so the value is not used then.
    const SInt32 ticks = timeout == kAEDefaultTimeout || timeout < 0 ? kDefaultTimeoutTicks : timeout;
    // A little longer than the sender waits, so that the sender decides.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SInt64(ticks) * 1000 / 60 + 1000);
    Pending result;
    {
        std::unique_lock lock(s.mutex);
        // Runs with the mutex held. All waiting connections share one condition variable, so each
        // wakeup checks this token's own entry.
        auto ready = [&] { return s.stop.load() || s.pending[token].done; };
        if (forever)
            s.replied.wait(lock, ready);
        else
            s.replied.wait_until(lock, deadline, ready);
        result = std::move(s.pending[token]);
        // Once the entry is gone, a late CompleteRemote for this token does nothing.
        s.pending.erase(token);
    }
    // A reply that arrived is sent even when the server is stopping; the status is replaced only
    // when none came.
    if (!result.done) result.status = s.stop.load() ? OSErr(connectionInvalid) : OSErr(errAETimeout);
    WriteFrame(fd, Response(result.status, result.reply));
}

void ServeConnection(Server& s, Server::Connection& c, ucred peer) {
    for (;;) {
        std::vector<UInt8> frame;
        // An idle connection has no deadline. The loop ends when the peer closes, a frame is bad
        // or late, or the server stops. One connection may carry several requests, handled one
        // after another.
        const ReadResult r = ReadFrame(c.fd, frame, {}, true, &s.stop);
        if (r != ReadResult::Ok) break;
        HandleRequest(s, c.fd, peer, frame);
    }
    ::shutdown(c.fd, SHUT_RDWR);
    // Must stay the last step: ReapConnections joins this thread while holding the server's mutex,
    // so nothing after it may need that mutex.
    c.done.store(true);
}

// Joins the threads of connections that have ended (acceptor thread).
void ReapConnections(Server& s) {
    std::lock_guard lock(s.mutex);
    for (auto it = s.connections.begin(); it != s.connections.end();) {
        if ((*it)->done.load()) {
            (*it)->thread.join();
            ::close((*it)->fd);
            it = s.connections.erase(it);
        } else {
            ++it;
        }
    }
}

void AcceptLoop(Server& s) {
    for (;;) {
        pollfd pfds[2] = {{s.listenFd, POLLIN, 0}, {s.wake[0], POLLIN, 0}};
        const int r = ::poll(pfds, 2, -1);
        // Checked before the poll result is looked at, since the write to the wake pipe arrives
        // after the flag is set.
        if (s.stop.load()) return;
        if (r < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (!(pfds[0].revents & POLLIN)) continue;
        const int fd = ::accept4(s.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ucred peer{};
        // The user is checked before a thread is started or a byte is read.
        if (!PeerCredentials(fd, peer) || !PeerAllowed(peer, ::geteuid())) {
            Log("refused a connection from user", long(peer.uid));
            ::close(fd);
            continue;
        }
        // Ended connections are cleaned up only when a new one is accepted, so a few finished
        // threads may wait here for a while. The call takes the mutex itself and must come before
        // the lock below.
        ReapConnections(s);
        std::lock_guard lock(s.mutex);
        auto c = std::make_unique<Server::Connection>();
        c->fd = fd;
        // The thread gets a reference to the connection, which stays valid when the pointer moves
        // into the list because the object is on the heap and does not move.
        c->thread = std::thread(ServeConnection, std::ref(s), std::ref(*c), peer);
        s.connections.push_back(std::move(c));
    }
}

}  // namespace

// Only the very same user passes; root is refused too unless this process runs as root.
bool PeerAllowed(const ucred& peer, uid_t self) { return peer.uid == self; }

namespace {
// The per-user folder of the sockets in the temporary folder ($TMPDIR, else
// /tmp), for sessions without a runtime folder.
std::string PerUserSocketFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // Only an absolute TMPDIR counts. For user 1000 and /var/tmp/ the result is
    // /var/tmp/pixvane-1000.
    std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/pixvane-" + std::to_string(::geteuid());
}
}  // namespace

// An empty result means the folder can be used; otherwise it is a message for the user. The check
// also creates the per-user folder when there is no runtime folder, so it has a side effect.
std::string SocketFolderProblem() {
    const uid_t uid = ::geteuid();
    struct stat st;
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && xdg[0] == '/') {
        // The runtime folder the session gives: it must be this user's.
        const std::string folder = xdg;
        if (::stat(folder.c_str(), &st) != 0)
            return "the runtime folder " + folder + " (XDG_RUNTIME_DIR) cannot be used: " + std::strerror(errno);
        if (!S_ISDIR(st.st_mode)) return "the runtime folder " + folder + " (XDG_RUNTIME_DIR) is not a folder";
        if (st.st_uid != uid)
            return "the runtime folder " + folder + " (XDG_RUNTIME_DIR) belongs to user " + std::to_string(st.st_uid) +
                   ", not to this user (" + std::to_string(uid) + ")";
        return {};
    }
    const std::string folder = PerUserSocketFolder();
    // A folder that exists already is fine at this point; the checks below decide whether it will
    // do. lstat is used there so that a symbolic link counts as a link and is refused, not
    // followed.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return "the socket folder " + folder + " cannot be made: " + std::strerror(errno);
    // Only a private folder of our own will do: anyone else could put a
    // socket of theirs in it.
    if (::lstat(folder.c_str(), &st) != 0)
        return "the socket folder " + folder + " cannot be used: " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return "the socket folder " + folder + " is not a folder (remove it)";
    if (st.st_uid != uid)
        return "the socket folder " + folder + " belongs to user " + std::to_string(st.st_uid) +
               ", not to this user (" + std::to_string(uid) + "); remove it or set XDG_RUNTIME_DIR";
    // Any right for group or others refuses the folder: 0750 & 077 leaves 050, and the message
    // shows 0750.
    if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
        return "the socket folder " + folder + " is open to other users (mode " + mode + ", it must be 0700)";
    }
    return {};
}

std::string SocketFolder() {
    // The whole check runs on each call, so a folder that has vanished is made again and one whose
    // rights have changed is refused.
    if (!SocketFolderProblem().empty()) return {};
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && xdg[0] == '/') return xdg;
    return PerUserSocketFolder();
}

// Repeats the connection because Connect gives the same -1 for a missing server and a foreign one.
// The result is empty when nothing answers or when the server is this user's own.
std::string RefusedServer(OSType signature) {
    const std::string path = SocketPath(signature);
    sockaddr_un addr;
    if (path.empty() || !MakeAddress(path, addr)) return {};
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    int r;
    do r = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    while (r < 0 && errno == EINTR);
    ucred cred{};
    std::string refused;
    if (r == 0 && PeerCredentials(fd, cred) && !PeerAllowed(cred, ::geteuid()))
        refused = "the connection to " + path + " was refused: the program listening there (process " +
                  std::to_string(cred.pid) + ") belongs to user " + std::to_string(cred.uid) + ", not to this user (" +
                  std::to_string(::geteuid()) + ")";
    else if (r == 0 && !PeerCredentials(fd, cred))
        refused = "the connection to " + path + " was refused: the program listening there cannot be identified";
    ::close(fd);
    return refused;
}

// Empty when the folder cannot be used or the full path does not fit a socket address. A path
// returned from here therefore always passes MakeAddress.
std::string SocketPath(OSType signature) {
    const std::string folder = SocketFolder();
    if (folder.empty()) return {};
    std::string path = folder + "/pixvane-" + SignatureName(signature) + ".sock";
    sockaddr_un addr;
    if (!MakeAddress(path, addr)) return {};
    return path;
}

OSType ProcessSignature() { return g_signature.load(); }
void SetProcessSignature(OSType signature) { g_signature.store(signature); }

bool ServerRunning() {
    std::lock_guard lock(g_serverMutex);
    return g_server != nullptr;
}

OSErr StartServer(OSType signature) {
    std::lock_guard lock(g_serverMutex);
    // Starting again with the same signature is harmless; a process serves one signature at a
    // time.
    if (g_server) return g_server->signature == signature ? noErr : OSErr(dupFNErr);
    const std::string path = SocketPath(signature);
    if (path.empty()) return ioErr;
    // Someone answering there already serves the signature. A socket that
    // does not answer is stale and goes; anything else there is left alone.
    if (const int fd = Connect(path); fd >= 0) {
        ::close(fd);
        return dupFNErr;
    }
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return dupFNErr;
        ::unlink(path.c_str());
    }
    sockaddr_un addr;
    MakeAddress(path, addr);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return ioErr;
    // The mask makes bind create the socket file with at most mode 0600, so it is at no moment
    // open to other users. umask holds for the whole process and is put back right after bind.
    const mode_t old = ::umask(0177);
    const int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::umask(old);
    if (bound != 0 || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 16) != 0) {
        // The file is removed only when this bind made it.
        if (bound == 0) ::unlink(path.c_str());
        ::close(fd);
        return ioErr;
    }
    auto* s = new Server;
    s->listenFd = fd;
    s->path = path;
    s->signature = signature;
    if (::pipe2(s->wake, O_CLOEXEC) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        delete s;
        return ioErr;
    }
    // Started last, when the descriptors it reads without a lock are set. From here on the Server
    // belongs to g_server until StopServer deletes it.
    s->acceptor = std::thread(AcceptLoop, std::ref(*s));
    g_server = s;
    SetProcessSignature(signature);
    return noErr;
}

void StopServer() {
    std::lock_guard lock(g_serverMutex);
    Server* s = g_server;
    if (!s) return;
    // CompleteRemote, which needs g_serverMutex, finds no server once this function returns and
    // drops its reply.
    g_server = nullptr;
    {
        std::lock_guard l(s->mutex);
        // Set under the mutex so that a connection thread cannot check the flag, miss the change
        // and then sleep through the notification. The mutex is released before the joins because
        // waiting threads need it to leave.
        s->stop.store(true);
        for (auto& c : s->connections) ::shutdown(c->fd, SHUT_RDWR);
    }
    s->replied.notify_all();
    const char byte = 1;
    // The acceptor polls without a timeout and would not notice the flag on its own.
    [[maybe_unused]] ssize_t w = ::write(s->wake[1], &byte, 1);
    s->acceptor.join();
    // No new connection can start now: the acceptor is gone.
    for (auto& c : s->connections) {
        // A connection accepted just before the stop is in the list too and ends by itself,
        // because ReadAll checks the flag before it waits.
        c->thread.join();
        ::close(c->fd);
    }
    ::unlink(s->path.c_str());
    ::close(s->listenFd);
    ::close(s->wake[0]);
    ::close(s->wake[1]);
    delete s;
}

// Lists the servers of this user that answer now, including this process when it serves. Each
// socket is tried with a real connection, so stale files and sockets of other users drop out.
std::vector<ServingProcess> ServingProcesses() {
    std::vector<ServingProcess> out;
    const std::string folder = SocketFolder();
    if (folder.empty()) return out;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return out;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
    ::closedir(dir);
    // readdir gives no fixed order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        OSType sig = 0;
        if (!SignatureFromName(name, sig)) continue;
        ucred cred{};
        const int fd = Connect(folder + "/" + name, &cred);
        if (fd < 0) continue;
        ::close(fd);
        out.push_back(ServingProcess{cred.pid, sig});
    }
    return out;
}

// Connects only to learn who listens and closes without a request. psn is optional and stays
// untouched when nothing is found.
OSErr FindApplication(OSType signature, ProcessSerialNumber* psn) {
    const std::string path = SocketPath(signature);
    ucred cred{};
    const int fd = path.empty() ? -1 : Connect(path, &cred);
    if (fd < 0) return procNotFound;
    ::close(fd);
    if (psn) *psn = ProcessNumberOf(cred.pid);
    return noErr;
}

namespace {
// How long FindOrLaunchApplication waits for a launched program: 60 + 120 +
// 240 ticks.
std::atomic<int> g_launchWaitMs{7000};
}  // namespace

OSErr FindOrLaunchApplication(OSType signature, const std::string& executable, ProcessSerialNumber* psn) {
    if (FindApplication(signature, psn) == noErr) return noErr;
    FSSpec spec;
    OSErr err = files::PathToSpec(executable, spec);
    if (err != noErr) return err;
    LaunchParamBlockRec launch;
    launch.launchControlFlags = launchContinue | launchNoFileFlags;
    launch.launchAppSpec = &spec;
    // It is started to serve the event the caller is about to send.
    err = detail::Launch(&launch, true);
    if (err != noErr) return err;
    // The new process has until the wait's end to serve its socket; it is
    // looked for every 50 ms, so a quick start is answered at once.
    const auto deadline = waitclock::Now() + std::chrono::milliseconds(g_launchWaitMs.load());
    // The body runs before the deadline is checked, so even a wait of 0 ms looks once. With the
    // default 7000 ms there are about 140 looks at most. A program that starts too slowly is left
    // running, and the caller gets procNotFound.
    do {
        waitclock::Sleep(std::chrono::milliseconds(50));
        if (FindApplication(signature, psn) == noErr) return noErr;
    } while (waitclock::Now() < deadline);
    return procNotFound;
}

std::string DefaultApplicationPath() {
    char buf[4096];
    // readlink adds no ending zero, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string self(buf, std::size_t(n));
    const std::size_t slash = self.rfind('/');
    if (slash == std::string::npos) return {};
    // Names a neighbour of the running program: /opt/bin/tool gives /opt/bin/pixvane. Whether it
    // exists is not checked here.
    return self.substr(0, slash + 1) + "pixvane";
}

namespace detail {

// Gives back the former wait so that the caller can restore it.
int SetLaunchWait(int milliseconds) { return g_launchWaitMs.exchange(milliseconds); }

// Uses a fresh connection for each event. The result is either a transport error or the status the
// server sent, and flatReply stays empty unless a valid response arrived.
OSErr SendThroughSocket(const std::string& socketPath, const std::vector<UInt8>& flatEvent, AESendMode mode,
                        SInt32 timeOutInTicks, std::vector<UInt8>& flatReply) {
    flatReply.clear();
    const int fd = Connect(socketPath);
    if (fd < 0) return procNotFound;
    bytes::ByteWriter w;
    w.fourcc(kRequestMagic);
    w.u32be(UInt32(mode));
    w.s32be(timeOutInTicks);
    w.bytes(flatEvent.data(), flatEvent.size());
    // The limit applies to the 12 bytes of header and the event together. It is checked first, so
    // nothing is sent when the frame is too large.
    if (w.size() > kMaxFrameSize || !WriteFrame(fd, w.buffer())) {
        ::close(fd);
        return w.size() > kMaxFrameSize ? OSErr(errAECorruptData) : OSErr(connectionInvalid);
    }
    const AESendMode replyMode = mode & kAEReplyModeMask;
    const bool wantsReply = replyMode == kAEWaitReply || replyMode == kAEQueueReply;
    const bool forever = wantsReply && timeOutInTicks == kNoTimeOut;
    // Without a reply the wait is for the receipt only: 5000 * 60 / 1000 gives 300 ticks, which
    // turn back into 5000 ms below. A negative timeout other than kNoTimeOut means the default.
    const SInt32 ticks = !wantsReply ? kFrameTimeoutMs * 60 / 1000
                         : timeOutInTicks < 0 ? kDefaultTimeoutTicks : timeOutInTicks;
    // A timeout of 0 ticks with a reply wanted gives errAETimeout at once, although the event has
    // already been sent.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SInt64(ticks) * 1000 / 60);
    std::vector<UInt8> frame;
    const ReadResult r = ReadFrame(fd, frame, deadline, forever, nullptr);
    ::close(fd);
    if (r == ReadResult::TimedOut) return errAETimeout;
    if (r != ReadResult::Ok) return connectionInvalid;
    bytes::ByteReader rd(frame);
    const OSType magic = rd.fourcc();
    const OSErr status = rd.s16be();
    if (!rd.ok() || magic != kResponseMagic) return errAEReplyNotValid;
    const auto rest = rd.view(rd.remaining());
    flatReply.assign(rest.begin(), rest.end());
    return status;
}

// Finds the process by asking the sockets, so the result is empty when it serves none.
std::string SocketOfProcess(pid_t pid) {
    for (const ServingProcess& p : ServingProcesses())
        if (p.pid == pid) return SocketPath(p.signature);
    return {};
}

void CompleteRemote(UInt32 token, OSErr status, std::vector<UInt8> flatReply) {
    // Held to the end so that StopServer cannot delete the server meanwhile. Both functions take
    // the two mutexes in the same order.
    std::lock_guard lock(g_serverMutex);
    Server* s = g_server;
    if (!s) return;
    {
        std::lock_guard l(s->mutex);
        auto it = s->pending.find(token);
        if (it == s->pending.end()) return;  // the sender gave up waiting
        it->second.done = true;
        it->second.status = status;
        it->second.reply = std::move(flatReply);
    }
    // Wakes all waiting connections, because notify_one could pick one whose token is not the
    // finished one.
    s->replied.notify_all();
}

}  // namespace detail

}  // namespace pv::ae
