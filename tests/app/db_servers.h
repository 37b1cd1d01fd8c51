// Real database servers for the tests of the database sources, each started
// by the test itself in a scratch directory on a free loopback port and
// stopped when its holder goes (a failed test included): PostgreSQL 15 by
// initdb and pg_ctl, as the unprivileged user nobody when the tests run as
// root (the server refuses root). A server whose programs are absent is not
// started, and the test says so and skips.
#pragma once
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

// ---- Constants ----------------------------------------------------------

inline const char* const PostgresBin = "/usr/lib/postgresql/15/bin";  // Debian's postgresql-15 programs

// ---- Operations ---------------------------------------------------------

// A free TCP port on 127.0.0.1, as the kernel hands one out, or 0.
inline int FreeLoopbackPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

// The prefix that runs a command as nobody when this process is root, else nothing.
inline std::string AsServerUser() { return geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : ""; }

// A PostgreSQL server of its own: initdb into a scratch directory, pg_ctl start on a free loopback
// port with trust for the user curview; stopped and removed when the holder goes.
struct PostgresServer {
    std::string Dir;     // the scratch directory, empty until made
    int Port = 0;        // the server's port, 0 until started
    bool Running = false;
    std::string Failure; // why it did not start, empty

    PostgresServer() {
        if (access((std::string(PostgresBin) + "/pg_ctl").c_str(), X_OK) != 0) {
            Failure = "postgresql-15 is not installed";
            return;
        }
        char dir[] = "/tmp/curview-pg-XXXXXX";
        if (!mkdtemp(dir)) {
            Failure = "no scratch directory";
            return;
        }
        Dir = dir;
        if (geteuid() == 0 && std::system(("chown nobody:nogroup " + Dir).c_str()) != 0) {
            Failure = "cannot hand the scratch directory to nobody";
            return;
        }
        Port = FreeLoopbackPort();
        const std::string bin = PostgresBin;
        const std::string init = "cd " + Dir + " && " + AsServerUser() + bin + "/initdb -D " + Dir +
                                 "/data -U curview -A trust --no-sync -E UTF8 > " + Dir + "/initdb.log 2>&1";
        if (std::system(init.c_str()) != 0) {
            Failure = "initdb failed (" + Dir + "/initdb.log)";
            return;
        }
        const std::string start = "cd " + Dir + " && " + AsServerUser() + bin + "/pg_ctl -D " + Dir + "/data -l " +
                                  Dir + "/server.log -w -t 60 -o \"-p " + std::to_string(Port) + " -k " + Dir +
                                  " -c listen_addresses=127.0.0.1 -c fsync=off -c shared_buffers=32MB\" start > " +
                                  Dir + "/pg_ctl.log 2>&1";
        if (std::system(start.c_str()) != 0) {
            Failure = "the server did not start (" + Dir + "/server.log)";
            return;
        }
        Running = true;
    }
    ~PostgresServer() {
        if (Running)
            std::system(("cd " + Dir + " && " + AsServerUser() + PostgresBin + "/pg_ctl -D " + Dir +
                         "/data -m immediate -w stop > /dev/null 2>&1").c_str());
        if (!Dir.empty())
            std::system(("rm -rf " + Dir).c_str());
    }
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // The URI of its database postgres as the user curview.
    std::string Uri() const { return "postgresql://curview@127.0.0.1:" + std::to_string(Port) + "/postgres"; }
};
