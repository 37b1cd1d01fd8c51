// Real database servers for the tests of the database sources, each started
// by the test itself in a scratch directory on a free loopback port and
// stopped when its holder goes (a failed test included): PostgreSQL 15 by
// initdb and pg_ctl, as the unprivileged user nobody when the tests run as
// root (the server refuses root); ClickHouse by clickhouse-server with a
// small config of its own (ports, paths, the listen host 127.0.0.1, a
// cluster of two shards when asked, and an HTTPS port when given a
// certificate). A server whose programs are absent is not started, and the
// test says so and skips. Self-signed certificates for them are made by
// openssl.
#pragma once
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <fstream>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <vector>

// ---- Constants ----------------------------------------------------------

inline const char* const PostgresBin = "/usr/lib/postgresql/15/bin";  // Debian's postgresql-15 programs
inline const char* const ClickHouseProgram = "/usr/sbin/clickhouse-server";  // Debian's clickhouse-server
constexpr int ServerStartSeconds = 60;  // the longest a server may take to answer

// ---- Operations ---------------------------------------------------------

// The address of port on 127.0.0.1; port 0 lets the kernel choose one.
inline sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    return address;
}

// A free TCP port on 127.0.0.1, as the kernel hands one out, or 0.
inline int FreeLoopbackPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = LoopbackAddress(0);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

// Makes a self-signed certificate and its key, dir/name.pem and dir/name.key (an EC key, valid two
// days), for the subject's alternative name altName (IP:127.0.0.1, DNS:localhost); false when
// openssl failed. The certificate is its own CA certificate.
inline bool MakeSelfSignedCertificate(const std::string& dir, const std::string& name, const std::string& altName) {
    const std::string base = dir + "/" + name;
    const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                             "-subj /CN=curview-test -addext subjectAltName=" + altName + " -keyout " + base +
                             ".key -out " + base + ".pem > " + base + ".log 2>&1";
    return std::system(make.c_str()) == 0;
}

// A new scratch directory made from pattern (its name ending in XXXXXX) for a server whose program is
// at program; empty, with why in failure, when the program is not there (absent says so) or no
// directory can be made.
inline std::string ServerScratchDir(const char* program, const char* absent, const char* pattern,
                                    std::string* failure) {
    if (access(program, X_OK) != 0) {
        *failure = absent;
        return "";
    }
    std::string dir = pattern;
    if (!mkdtemp(dir.data())) {
        *failure = "no scratch directory";
        return "";
    }
    return dir;
}

// The prefix that runs a command as nobody when this process is root, else nothing.
inline std::string AsServerUser() { return geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : ""; }

// A PostgreSQL server of its own: initdb into a scratch directory, pg_ctl start on a free loopback
// port with trust for the user curview, with TLS (ssl=on) when given a certificate and its key;
// stopped and removed when the holder goes.
struct PostgresServer {
    std::string Dir;     // the scratch directory, empty until made
    int Port = 0;        // the server's port, 0 until started
    bool Running = false;
    std::string Failure; // why it did not start, empty

    explicit PostgresServer(const std::string& certificate = "", const std::string& key = "") {
        Dir = ServerScratchDir((std::string(PostgresBin) + "/pg_ctl").c_str(), "postgresql-15 is not installed",
                               "/tmp/curview-pg-XXXXXX", &Failure);
        if (Dir.empty())
            return;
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
        // The key is the server's own, readable by it alone, as the server demands.
        std::string tls;
        if (!certificate.empty()) {
            const std::string take = "cp " + certificate + " " + Dir + "/tls.pem && cp " + key + " " + Dir +
                                     "/tls.key && chmod 600 " + Dir + "/tls.key" +
                                     (geteuid() == 0 ? " && chown nobody:nogroup " + Dir + "/tls.pem " + Dir + "/tls.key" : "");
            if (std::system(take.c_str()) != 0) {
                Failure = "cannot hand the certificate to the server";
                return;
            }
            tls = " -c ssl=on -c ssl_cert_file=" + Dir + "/tls.pem -c ssl_key_file=" + Dir + "/tls.key";
        }
        const std::string start = "cd " + Dir + " && " + AsServerUser() + bin + "/pg_ctl -D " + Dir + "/data -l " +
                                  Dir + "/server.log -w -t 60 -o \"-p " + std::to_string(Port) + " -k " + Dir +
                                  " -c listen_addresses=127.0.0.1 -c fsync=off -c shared_buffers=32MB" + tls +
                                  "\" start > " + Dir + "/pg_ctl.log 2>&1";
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

// True when an HTTP GET of path on 127.0.0.1:port answers with body in its text.
inline bool HttpAnswers(int port, const char* path, const char* body) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = LoopbackAddress(port);
    std::string answer;
    if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const std::string ask = std::string("GET ") + path + " HTTP/1.0\r\n\r\n";
        if (write(s, ask.data(), ask.size()) == ssize_t(ask.size())) {
            char buffer[512];
            for (ssize_t n; (n = read(s, buffer, sizeof buffer)) > 0;)
                answer.append(buffer, size_t(n));
        }
    }
    close(s);
    return answer.find(body) != std::string::npos;
}

// A ClickHouse server of its own: a config in a scratch directory (its HTTP and TCP ports, its paths,
// 127.0.0.1 only, the user default without a password, and the cluster "two" of the shards at
// shardPorts when given), clickhouse-server started on it and ended when the holder goes.
struct ClickHouseServer {
    std::string Dir;       // the scratch directory, empty until made
    int HttpPort = 0;      // its HTTP port, 0
    int TcpPort = 0;       // its native port (the shards' port), 0
    int HttpsPort = 0;     // its HTTPS port, once started with a certificate, 0
    std::string CertificateFile, KeyFile;  // the HTTPS port's certificate and key (PEM), empty: no HTTPS port
    std::string ClientCaFile;  // the CA a client's certificate must be of (PEM), empty: no client certificate asked
    pid_t Process = 0;     // the server's process, 0
    bool Running = false;
    std::string Failure;   // why it did not start, empty

    // Ports first (ReservePorts), so that two servers can name each other before either starts.
    void ReservePorts() {
        HttpPort = FreeLoopbackPort();
        TcpPort = FreeLoopbackPort();
        while (TcpPort == HttpPort)
            TcpPort = FreeLoopbackPort();
    }
    // Starts the server; shardPorts, when not empty, the TCP ports of the cluster "two"'s shards.
    void Start(const std::vector<int>& shardPorts = {}) {
        Dir = ServerScratchDir(ClickHouseProgram, "clickhouse-server is not installed", "/tmp/curview-ch-XXXXXX",
                               &Failure);
        if (Dir.empty())
            return;
        if (HttpPort == 0)
            ReservePorts();
        while (!CertificateFile.empty() && (HttpsPort == 0 || HttpsPort == HttpPort || HttpsPort == TcpPort))
            HttpsPort = FreeLoopbackPort();
        WriteConfig(shardPorts);
        Process = fork();
        if (Process == 0) {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            const std::string config = "--config-file=" + Dir + "/config.xml";
            execl(ClickHouseProgram, ClickHouseProgram, config.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int k = 0; k < 10 * ServerStartSeconds && !Running; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Running = HttpAnswers(HttpPort, "/ping", "Ok.");
            int status = 0;
            if (!Running && waitpid(Process, &status, WNOHANG) == Process) {
                Process = 0;
                break;
            }
        }
        if (!Running)
            Failure = "the server did not answer (" + Dir + "/error.log)";
    }
    ~ClickHouseServer() {
        if (Process > 0) {
            kill(Process, SIGTERM);
            int status = 0;
            for (int k = 0; k < 100 && waitpid(Process, &status, WNOHANG) == 0; ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (waitpid(Process, &status, WNOHANG) == 0) {
                kill(Process, SIGKILL);
                waitpid(Process, &status, 0);
            }
        }
        if (!Dir.empty())
            std::system(("rm -rf " + Dir).c_str());
    }

    // The config and the users of the server.
    void WriteConfig(const std::vector<int>& shardPorts) const {
        std::ofstream(Dir + "/users.xml")
            << "<yandex><profiles><default></default></profiles><users><default><password></password>"
               "<networks><ip>127.0.0.1</ip></networks><profile>default</profile><quota>default</quota>"
               "</default></users><quotas><default></default></quotas></yandex>\n";
        std::string shards;
        for (int port : shardPorts)
            shards += "<shard><replica><host>127.0.0.1</host><port>" + std::to_string(port) + "</port></replica></shard>";
        std::ofstream(Dir + "/config.xml")
            << "<yandex><logger><level>warning</level><log>" << Dir << "/server.log</log><errorlog>" << Dir
            << "/error.log</errorlog><console>0</console></logger><http_port>" << HttpPort << "</http_port><tcp_port>"
            << TcpPort << "</tcp_port><listen_host>127.0.0.1</listen_host><path>" << Dir << "/data/</path><tmp_path>"
            << Dir << "/tmp/</tmp_path><user_files_path>" << Dir << "/user_files/</user_files_path>"
            << "<format_schema_path>" << Dir << "/format_schemas/</format_schema_path><users_config>" << Dir
            << "/users.xml</users_config><default_profile>default</default_profile>"
            << "<default_database>default</default_database><mark_cache_size>5368709</mark_cache_size>"
            << (shards.empty() ? "" : "<remote_servers><two>" + shards + "</two></remote_servers>") << HttpsConfig()
            << "</yandex>\n";
    }

    // The HTTPS port and its certificate, or nothing.
    std::string HttpsConfig() const {
        if (CertificateFile.empty())
            return "";
        return "<https_port>" + std::to_string(HttpsPort) + "</https_port><openSSL><server><certificateFile>" +
               CertificateFile + "</certificateFile><privateKeyFile>" + KeyFile +
               "</privateKeyFile><verificationMode>" + (ClientCaFile.empty() ? "none" : "strict") +
               "</verificationMode>" + (ClientCaFile.empty() ? "" : "<caConfig>" + ClientCaFile + "</caConfig>") +
               "<loadDefaultCAFile>false</loadDefaultCAFile></server></openSSL>";
    }

    // The source's name of its database default.
    std::string Uri() const { return "clickhouse://127.0.0.1:" + std::to_string(HttpPort) + "/default"; }
};

// Skips the test when clickhouse-server is absent, fails it when a server did not start.
#define EXPECT_CLICKHOUSE_OR_SKIP(server)                                              \
    if (!(server).Running) {                                                           \
        if ((server).Failure == "clickhouse-server is not installed") {                \
            GTEST_SKIP() << (server).Failure;                                          \
        }                                                                              \
        FAIL() << "ClickHouse: " << (server).Failure;                                  \
    }
