// Running other programs from the tests and the benchmarks: an argument
// vector (never a shell), the standard streams each sent to the parent's,
// /dev/null, a file or a captured string, optionally a replaced
// environment. RunProcess waits for the program; ChildProcess starts one
// that runs beside the test and is ended with it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "judge_cache.h"

extern char** environ;

namespace pvtest {

// Where one standard stream of the program goes (or, for input, comes from).
struct Stream {
    enum Kind { kInherit, kNull, kFile, kCapture };
    Kind kind = kInherit;
    std::string path;  // kFile: created or truncated for output, read for input

    static Stream Inherit() { return {}; }
    static Stream Null() { return {kNull, {}}; }
    static Stream File(std::string path) { return {kFile, std::move(path)}; }
    static Stream Capture() { return {kCapture, {}}; }
};

struct ProcessOptions {
    Stream in = Stream::Null();
    Stream out = Stream::Inherit();
    Stream err = Stream::Inherit();
    // The program's whole environment ("NAME=value"); the test's own when
    // not given.
    const std::vector<std::string>* environment = nullptr;
    // Found on PATH when the name has no slash.
    bool searchPath = false;
    // Further descriptors handed to the program: {parent's fd, child's fd}.
    std::vector<std::pair<int, int>> descriptors;
    // For a program that is not one of the judges cached anyway
    // (support/judge_cache.h): the files it reads and writes, whose names
    // may stand inside its arguments, and folders whose names stand there
    // but whose contents do not change its answer. RunProcess then caches
    // its answer like a judge's.
    std::vector<std::string> judgeInputs, judgeOutputs, judgeScratch;
};

struct ProcessResult {
    bool started = false;
    int status = 0;            // as waitpid gives it
    std::string out, err;      // what was captured
    double cpuSeconds = 0;     // user and system time of the program
    long maxRssKb = 0;         // its peak resident memory in KiB (RunProcessUncached)

    bool Exited() const { return started && WIFEXITED(status); }
    // The exit status, or -1 when it did not start or was killed.
    int ExitCode() const { return Exited() ? WEXITSTATUS(status) : -1; }
    bool Ok() const { return ExitCode() == 0; }
};

namespace detail {

struct Spawned {
    pid_t pid = -1;
    int outPipe = -1, errPipe = -1;
};

inline void AddStream(posix_spawn_file_actions_t& actions, int fd, const Stream& s, int pipeWrite, int pipeRead) {
    switch (s.kind) {
        case Stream::kInherit:
            break;
        case Stream::kNull:
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
            break;
        case Stream::kFile:
            if (fd == 0)
                posix_spawn_file_actions_addopen(&actions, fd, s.path.c_str(), O_RDONLY, 0);
            else
                posix_spawn_file_actions_addopen(&actions, fd, s.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            break;
        case Stream::kCapture:
            posix_spawn_file_actions_adddup2(&actions, pipeWrite, fd);
            posix_spawn_file_actions_addclose(&actions, pipeRead);
            break;
    }
}

inline Spawned Spawn(const std::vector<std::string>& args, const ProcessOptions& options) {
    Spawned result;
    if (args.empty()) return result;
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (options.environment) {
        for (const auto& e : *options.environment) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
    }
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    if (options.out.kind == Stream::kCapture && pipe2(out, O_CLOEXEC) != 0) return result;
    if (options.err.kind == Stream::kCapture && pipe2(err, O_CLOEXEC) != 0) {
        if (out[0] >= 0) close(out[0]), close(out[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    AddStream(actions, 0, options.in, -1, -1);
    AddStream(actions, 1, options.out, out[1], out[0]);
    AddStream(actions, 2, options.err, err[1], err[0]);
    for (const auto& [from, to] : options.descriptors) posix_spawn_file_actions_adddup2(&actions, from, to);
    pid_t pid = -1;
    char** env = options.environment ? envp.data() : environ;
    const int failed = options.searchPath ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env)
                                          : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env);
    posix_spawn_file_actions_destroy(&actions);
    for (int fd : {out[1], err[1]})
        if (fd >= 0) close(fd);
    if (failed != 0) {
        for (int fd : {out[0], err[0]})
            if (fd >= 0) close(fd);
        return result;
    }
    result.pid = pid;
    result.outPipe = out[0];
    result.errPipe = err[0];
    return result;
}

// Reads both captured streams to their ends (together, so that neither pipe
// fills while the other is read) and closes them.
inline void Drain(Spawned& s, std::string& out, std::string& err) {
    char buffer[65536];
    while (s.outPipe >= 0 || s.errPipe >= 0) {
        pollfd fds[2];
        int n = 0;
        if (s.outPipe >= 0) fds[n++] = {s.outPipe, POLLIN, 0};
        if (s.errPipe >= 0) fds[n++] = {s.errPipe, POLLIN, 0};
        if (poll(fds, nfds_t(n), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            const bool isOut = fds[i].fd == s.outPipe;
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                (isOut ? out : err).append(buffer, std::size_t(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                (isOut ? s.outPipe : s.errPipe) = -1;
            }
        }
    }
    for (int* fd : {&s.outPipe, &s.errPipe})
        if (*fd >= 0) close(*fd), *fd = -1;
}

// Runs the program and waits for it to end, without the judge cache.
inline ProcessResult RunProcessUncached(const std::vector<std::string>& args, const ProcessOptions& options) {
    ProcessResult result;
    detail::Spawned s = detail::Spawn(args, options);
    if (s.pid < 0) return result;
    result.started = true;
    detail::Drain(s, result.out, result.err);
    rusage usage{};
    while (wait4(s.pid, &result.status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    result.maxRssKb = usage.ru_maxrss;
    return result;
}

// Hands a stream's text where the caller asked for it.
inline void Deliver(const Stream& s, int fd, std::string& text) {
    if (s.kind == Stream::kFile) {
        judge::WriteAll(s.path, text);
    } else if (s.kind == Stream::kInherit) {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0 && errno != EINTR) break;
            if (n > 0) done += std::size_t(n);
        }
    }
    if (s.kind != Stream::kCapture) text.clear();
}

}  // namespace detail

// Runs the program and waits for it to end. The outside judges' answers
// come from their cache when it is on (support/judge_cache.h).
inline ProcessResult RunProcess(const std::vector<std::string>& args, const ProcessOptions& options = {}) {
#ifndef PV_NO_JUDGE_CACHE  // the benchmarks' choice
    if (options.descriptors.empty()) {
        judge::Call call(args, options.environment, options.in.kind == Stream::kFile ? options.in.path : std::string(),
                         options.in.kind == Stream::kInherit, options.judgeInputs, options.judgeOutputs,
                         options.judgeScratch);
        if (call.Usable()) {
            ProcessResult result;
            if (call.Answer(result.status, result.out, result.err)) {
                result.started = true;
            } else {
                ProcessOptions captured = options;
                captured.out = Stream::Capture();
                captured.err = Stream::Capture();
                result = detail::RunProcessUncached(args, captured);
                if (result.started) call.Store(result.status, result.out, result.err);
            }
            detail::Deliver(options.out, 1, result.out);
            detail::Deliver(options.err, 2, result.err);
            return result;
        }
    }
#endif
    return detail::RunProcessUncached(args, options);
}

// Starts the program and returns its process id (-1 when it could not be
// started), for a caller that waits for it itself; nothing is captured.
inline pid_t SpawnProcess(const std::vector<std::string>& args, ProcessOptions options = {}) {
    if (options.out.kind == Stream::kCapture) options.out = Stream::Inherit();
    if (options.err.kind == Stream::kCapture) options.err = Stream::Inherit();
    return detail::Spawn(args, options).pid;
}

// A program running beside the caller (its output not captured). The
// destructor kills it if it still runs and waits for it.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { Kill(); }

    // Starts the program; false when it could not be started.
    bool Start(const std::vector<std::string>& args, const ProcessOptions& options = {}) {
        Kill();
        pid_ = SpawnProcess(args, options);
        return pid_ > 0;
    }
    pid_t Pid() const { return pid_; }
    bool Running() const { return pid_ > 0; }

    // True once it has ended (its wait status in `status`), without waiting.
    bool Ended(int* status = nullptr) {
        if (pid_ <= 0) return true;
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) != pid_) return false;
        pid_ = -1;
        if (status) *status = st;
        return true;
    }
    // Waits for it to end; its wait status, or -1 when none was running.
    int Wait() {
        if (pid_ <= 0) return -1;
        int st = 0;
        while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return st;
    }
    // Sends `signal` and waits for it to end.
    void Kill(int signal = SIGKILL) {
        if (pid_ <= 0) return;
        ::kill(pid_, signal);
        Wait();
    }

private:
    pid_t pid_ = -1;
};

}  // namespace pvtest
