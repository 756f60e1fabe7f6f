// A small HTTPS server for the tests that download: a certificate for
// 127.0.0.1 made for the test (trusted only where the test says so), and a
// Python server started with an argument vector that serves what its
// handler says and reports its port on its first line of output.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/external_tools.h"

extern char** environ;

namespace pvtest {

// Makes a self-signed certificate for 127.0.0.1, valid for a day, with its
// key; false when openssl failed.
inline bool Testzertifikat(const std::string& zertifikat, const std::string& schluessel) {
    return pvtool::Ausfuehren({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                               "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", schluessel, "-out", zertifikat,
                               "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
}

// The whole server script for a handler class `Handler` (a Python text that
// defines it, with the imports http.server, ssl and sys): the server takes
// the certificate and the key as its first two arguments.
inline std::string Httpsserverskript(const char* handler) {
    return std::string("import http.server, ssl, sys\n") + handler +
           "server = http.server.HTTPServer(('127.0.0.1', 0), Handler)\n"
           "context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
           "context.load_cert_chain(sys.argv[1], sys.argv[2])\n"
           "server.socket = context.wrap_socket(server.socket, server_side=True)\n"
           "print(server.server_address[1], flush=True)\n"
           "server.serve_forever()\n";
}

// A running server script; stopped (killed and waited for) by Stop or when
// the object goes.
class Httpsserver {
public:
    Httpsserver() = default;
    Httpsserver(const Httpsserver&) = delete;
    Httpsserver& operator=(const Httpsserver&) = delete;
    ~Httpsserver() { Stop(); }

    // Starts python3 with the script and the arguments; the address
    // "https://127.0.0.1:port", empty when it did not start.
    std::string Start(const std::string& skript, std::vector<std::string> argumente) {
        int fds[2];
        if (pipe(fds) != 0) return {};
        posix_spawn_file_actions_t aktionen;
        posix_spawn_file_actions_init(&aktionen);
        posix_spawn_file_actions_adddup2(&aktionen, fds[1], 1);
        posix_spawn_file_actions_addclose(&aktionen, fds[0]);
        posix_spawn_file_actions_addopen(&aktionen, 2, "/dev/null", O_WRONLY, 0);
        argumente.insert(argumente.begin(), {"/usr/bin/python3", skript});
        std::vector<char*> argv;
        for (std::string& a : argumente) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int err = posix_spawn(&pid_, argv[0], &aktionen, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&aktionen);
        close(fds[1]);
        std::string port;
        char c = 0;
        while (err == 0 && read(fds[0], &c, 1) == 1 && c != '\n') port += c;
        close(fds[0]);
        return port.empty() ? std::string() : "https://127.0.0.1:" + port;
    }

    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
};

}  // namespace pvtest
