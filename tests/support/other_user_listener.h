// A listener of another user (65534) at a Unix socket path, for tests of the
// peer check: a forked child that drops to that user, binds and listens at
// the path and ends with status 5 when any byte reaches it. Needs root.
#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace pvtest {

class OtherUserListener {
public:
    enum class Started { yes, noRoot, noUser, failed };

    // Listens at `path` (whose folder that user must be able to write).
    Started Start(const std::string& path) {
        if (geteuid() != 0) return Started::noRoot;
        int ready[2];
        if (pipe(ready) != 0) return Started::failed;
        pid_ = fork();
        if (pid_ < 0) return Started::failed;
        if (pid_ == 0) {
            close(ready[0]);
            // Only the pipe is kept of what the test process had open: a long
            // run's descriptors would leave accept none to give.
            for (int d = 3; d < 65536; ++d)
                if (d != ready[1]) close(d);
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(77);
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
            if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0) _exit(3);
            chmod(path.c_str(), 0666);
            (void)!write(ready[1], "r", 1);
            alarm(60);
            for (;;) {
                const int c = accept(fd, nullptr, nullptr);
                if (c < 0 && errno == EINTR) continue;
                if (c < 0) _exit(4);
                char b;
                if (read(c, &b, 1) > 0) _exit(5);
                close(c);
            }
        }
        close(ready[1]);
        char r = 0;
        const bool listening = read(ready[0], &r, 1) == 1;
        close(ready[0]);
        if (listening) return Started::yes;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 77 ? Started::noUser : Started::failed;
    }

    // Ends the listener: true when no byte reached it (it ended by the
    // signal); Ended() then tells how it ended otherwise.
    bool Stop() {
        if (pid_ <= 0) return ended_.empty();
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        if (WIFEXITED(status))
            ended_ = WEXITSTATUS(status) == 5 ? "a byte arrived"
                     : WEXITSTATUS(status) == 4 ? "accept failed"
                                                 : "it exited with " + std::to_string(WEXITSTATUS(status));
        return WIFSIGNALED(status);
    }
    const std::string& Ended() const { return ended_; }

    ~OtherUserListener() { Stop(); }

private:
    pid_t pid_ = -1;
    std::string ended_;
};

}  // namespace pvtest
