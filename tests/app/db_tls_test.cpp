// Database sources over TLS: the ClickHouse source names read to their
// HTTP or HTTPS address (default ports, the CA file, settings refused), and a
// real ClickHouse server with an HTTPS port and a self-signed certificate,
// asked over HTTPS with its certificate as the CA file; a wrong CA, another
// host name, the system's CAs alone or a missing CA file each fail with one
// line and status 2, the password never shown; a server that asks for the
// client's certificate, given one or not. A PostgreSQL server with
// ssl=on asked with libpq's own sslmode=verify-full and sslrootcert alike.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/db_view.h"
#include "source/db_engines.h"
#include "source/db_source.h"
#include "tests/app/db_servers.h"
#include "tests/app/program_run.h"
#include "tests/support/test_support.h"

namespace {

// ---- Helpers ------------------------------------------------------------

#if defined(CURVIEW_WITH_CLICKHOUSE) || defined(CURVIEW_WITH_POSTGRES)

// A scratch directory of this test in the build tree, made anew.
std::string ScratchDirectory() {
    const std::string dir = std::string(CURVIEW_BINARY_DIR) + "/db_tls_test_scratch/" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::system(("rm -rf " + dir + " && mkdir -p " + dir).c_str());
    return dir;
}

// Loads the source as the viewer does, its rows the query's.
InputResult LoadQuery(const std::string& source, const char* query) {
    DbRequest request;
    request.Source = source.c_str();
    request.Query = query;
    InputRequest titles{};
    titles.ProgramName = "curview";
    return LoadDbSource(request, titles);
}
#endif

// ---- Addresses ----------------------------------------------------------

TEST(ClickHouseAddresses, SourcesReadToTheirHttpOrHttpsAddress) {
#ifndef CURVIEW_WITH_CLICKHOUSE
    GTEST_SKIP() << "ClickHouse is not built in";
#else
    const struct {
        const char* Source;
        const char* Url;     // null: refused
        const char* User;
        const char* Password;
        const char* CaFile;
        const char* Reason;  // a part of the reason when refused
    } cases[] = {
        {"clickhouse://h/db", "http://h:8123/?readonly=1&database=db", "", "", "", nullptr},
        {"clickhouses://h/db", "https://h:8443/?readonly=1&database=db", "", "", "", nullptr},
        {"clickhouses://h:9443/db", "https://h:9443/?readonly=1&database=db", "", "", "", nullptr},
        {"clickhouses://[::1]/db", "https://[::1]:8443/?readonly=1&database=db", "", "", "", nullptr},
        {"clickhouses://ann:p%40ss@h/my%20db?cacert=/etc/my%20ca.pem", "https://h:8443/?readonly=1&database=my%20db",
         "ann", "p@ss", "/etc/my ca.pem", nullptr},
        {"clickhouses://h/db?cacert=a.pem&cacert=b.pem", "https://h:8443/?readonly=1&database=db", "", "", "b.pem",
         nullptr},
        {"clickhouse://h/db?cacert=/ca.pem", nullptr, "", "", "", "cacert= is for clickhouses://"},
        {"clickhouse://h/db?cert=/me.pem", nullptr, "", "", "", "cert= is for clickhouses://"},
        {"clickhouses://h/db?verify=0", nullptr, "", "", "", "no setting verify= "},
        {"clickhouses://h/db?password=hunter2", nullptr, "", "", "", "no setting password= "},
        {"clickhouses://h/db?cacert=", nullptr, "", "", "", "no setting cacert="},
        {"clickhouses://h/db?insecure", nullptr, "", "", "", "no setting insecure "},
        {"clickhouses://h", nullptr, "", "", "", "not clickhouses://HOST[:PORT]/DATABASE"},
        {"clickhouses://h/?cacert=/ca.pem", nullptr, "", "", "", "not clickhouses://"},
        {"clickhouses://ann:hunter2@/db", nullptr, "", "", "", "not clickhouses://"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DbEngineOfName(c.Source), ClickHouseEngine) << c.Source;
        ClickHouseAddress address;
        std::string error;
        const bool read = ReadClickHouseUri(c.Source, &address, &error);
        ASSERT_EQ(read, c.Url != nullptr) << c.Source << ": " << error;
        if (!read) {
            EXPECT_NE(error.find(c.Reason), std::string::npos) << c.Source << ": " << error;
            EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(address.Url, c.Url) << c.Source;
        EXPECT_EQ(address.User, c.User) << c.Source;
        EXPECT_EQ(address.Password, c.Password) << c.Source;
        EXPECT_EQ(address.CaFile, c.CaFile) << c.Source;
    }
    ClickHouseAddress client;
    std::string error;
    ASSERT_TRUE(ReadClickHouseUri("clickhouses://h/db?cert=/me%20too.pem&key=/me.key", &client, &error)) << error;
    EXPECT_EQ(client.CertificateFile, "/me too.pem");
    EXPECT_EQ(client.KeyFile, "/me.key");
    EXPECT_EQ(client.CaFile, "");
    EXPECT_EQ(ShownSourceName("clickhouses://ann:hunter2@h/db?cacert=/ca.pem"), "clickhouses://ann:***@h/db?cacert=/ca.pem");
#endif
}

// ---- A server over HTTPS ----------------------------------------------------

// A server with an HTTPS port and a self-signed certificate for 127.0.0.1 answers over HTTPS with
// that certificate as the CA file, the same rows as over HTTP, and curview-render draws them alike;
// a wrong CA, a host name the certificate does not name, the system's CAs or a CA file that is not
// there fail at the start with one line, status 2 and no password.
TEST(DbSourceTls, ClickHouseOverHttpsVerifiesThePeerAndItsName) {
#ifndef CURVIEW_WITH_CLICKHOUSE
    GTEST_SKIP() << "ClickHouse is not built in";
#else
    if (access(ClickHouseProgram, X_OK) != 0)
        GTEST_SKIP() << "clickhouse-server is not installed";
    const std::string dir = ScratchDirectory();
    ASSERT_TRUE(MakeSelfSignedCertificate(dir, "server", "IP:127.0.0.1")) << dir;
    ASSERT_TRUE(MakeSelfSignedCertificate(dir, "other", "IP:127.0.0.1")) << dir;
    ClickHouseServer server;
    server.CertificateFile = dir + "/server.pem";
    server.KeyFile = dir + "/server.key";
    server.Start();
    EXPECT_CLICKHOUSE_OR_SKIP(server);
    const std::string port = std::to_string(server.HttpsPort);
    const std::string https = "clickhouses://127.0.0.1:" + port + "/default?cacert=" + dir + "/server.pem";
    const char* const query = "SELECT number, number * 2 FROM system.numbers LIMIT 100";
    const struct {
        std::string Source;
        int Status;
        const char* Reason;  // a part of the reason when it fails
    } cases[] = {
        {https, 0, ""},
        {server.Uri(), 0, ""},
        {"clickhouses://default:hunter2@127.0.0.1:" + port + "/default?cacert=" + dir + "/other.pem", 2, "certificate"},
        {"clickhouses://default:hunter2@localhost:" + port + "/default?cacert=" + dir + "/server.pem", 2, "localhost"},
        {"clickhouses://default:hunter2@127.0.0.1:" + port + "/default", 2, "certificate"},
        {"clickhouses://default:hunter2@127.0.0.1:" + port + "/default?cacert=" + dir + "/none.pem", 2, "CA cert"},
        {"clickhouse://default:hunter2@127.0.0.1:" + port + "/default", 2, ""},
    };
    for (const auto& c : cases) {
        const InputResult result = LoadQuery(c.Source, query);
        EXPECT_EQ(result.Status, c.Status) << c.Source << ": " << result.Message;
        if (c.Status == 0) {
            EXPECT_EQ(DbView.Source.RowCount, 100.0) << c.Source;
            EXPECT_EQ(DbView.Source.XMax, 99.0) << c.Source;
            EXPECT_EQ(DbView.Source.YMax[0], 198.0) << c.Source;
        } else {
            const std::string start = "curview: " + ShownSourceName(c.Source.c_str()) + ": ";
            EXPECT_EQ(result.Message.rfind(start, 0), 0u) << result.Message;
            EXPECT_NE(result.Message.find(c.Reason), std::string::npos) << result.Message;
            EXPECT_EQ(std::count(result.Message.begin(), result.Message.end(), '\n'), 1) << result.Message;
            EXPECT_EQ(result.Message.find("hunter2"), std::string::npos) << result.Message;
            EXPECT_EQ(DbView.Shown, 0);
        }
        CloseDbView();
    }
    // The program: the same picture over HTTPS as over HTTP; a wrong CA ends it with status 2.
    const std::string render = std::string(CURVIEW_BINARY_DIR) + "/curview-render";
    const std::string overHttps = dir + "/https.png", overHttp = dir + "/http.png";
    const ProgramRun a = RunProgram(render, {"--query", query, "--title", "T", https, "-o", overHttps}, Captured);
    const ProgramRun b = RunProgram(render, {"--query", query, "--title", "T", server.Uri(), "-o", overHttp}, Captured);
    ASSERT_EQ(a.Status, 0) << a.Errors;
    ASSERT_EQ(b.Status, 0) << b.Errors;
    EXPECT_TRUE(ReadFileBytes(overHttps) == ReadFileBytes(overHttp));
    const std::string wrong = "clickhouses://default:hunter2@127.0.0.1:" + port + "/default?cacert=" + dir + "/other.pem";
    const ProgramRun w = RunProgram(render, {"--query", query, wrong, "-o", dir + "/wrong.png"}, Captured);
    EXPECT_EQ(w.Status, 2) << w.Errors;
    EXPECT_EQ(w.Errors.rfind("curview-render: " + ShownSourceName(wrong.c_str()) + ": ", 0), 0u) << w.Errors;
    EXPECT_EQ(std::count(w.Errors.begin(), w.Errors.end(), '\n'), 1) << w.Errors;
    EXPECT_EQ(w.Errors.find("hunter2"), std::string::npos) << w.Errors;
    EXPECT_EQ(access((dir + "/wrong.png").c_str(), F_OK), -1);
#endif
}

// A server that asks for the client's certificate answers the client that shows one of its CA
// (cert= and key=), and refuses one that shows none or another's, with one line and status 2.
TEST(DbSourceTls, ClickHouseTakesTheClientsCertificate) {
#ifndef CURVIEW_WITH_CLICKHOUSE
    GTEST_SKIP() << "ClickHouse is not built in";
#else
    if (access(ClickHouseProgram, X_OK) != 0)
        GTEST_SKIP() << "clickhouse-server is not installed";
    const std::string dir = ScratchDirectory();
    ASSERT_TRUE(MakeSelfSignedCertificate(dir, "server", "IP:127.0.0.1")) << dir;
    ASSERT_TRUE(MakeSelfSignedCertificate(dir, "client", "DNS:client.example")) << dir;
    ASSERT_TRUE(MakeSelfSignedCertificate(dir, "other", "DNS:client.example")) << dir;
    ClickHouseServer server;
    server.CertificateFile = dir + "/server.pem";
    server.KeyFile = dir + "/server.key";
    server.ClientCaFile = dir + "/client.pem";
    server.Start();
    EXPECT_CLICKHOUSE_OR_SKIP(server);
    const std::string https =
        "clickhouses://127.0.0.1:" + std::to_string(server.HttpsPort) + "/default?cacert=" + dir + "/server.pem";
    const struct {
        std::string Source;
        int Status;
    } cases[] = {
        {https + "&cert=" + dir + "/client.pem&key=" + dir + "/client.key", 0},
        {https, 2},
        {https + "&cert=" + dir + "/other.pem&key=" + dir + "/other.key", 2},
        {https + "&cert=" + dir + "/client.pem&key=" + dir + "/other.key", 2},
    };
    for (const auto& c : cases) {
        const InputResult result = LoadQuery(c.Source, "SELECT number, number * 2 FROM system.numbers LIMIT 100");
        EXPECT_EQ(result.Status, c.Status) << c.Source << ": " << result.Message;
        if (c.Status == 0) {
            EXPECT_EQ(DbView.Source.YMax[0], 198.0) << c.Source;
        } else {
            EXPECT_EQ(result.Message.rfind("curview: " + ShownSourceName(c.Source.c_str()) + ": ", 0), 0u)
                << result.Message;
            EXPECT_EQ(std::count(result.Message.begin(), result.Message.end(), '\n'), 1) << result.Message;
        }
        CloseDbView();
    }
#endif
}

// libpq's TLS settings in the source's URI: verify-full against the server's own certificate opens
// it; a wrong CA or a host name the certificate does not name fail with one line, no password.
TEST(DbSourceTls, PostgresOverTlsAsLibpqDoesIt) {
#ifndef CURVIEW_WITH_POSTGRES
    GTEST_SKIP() << "PostgreSQL is not built in";
#else
    if (access((std::string(PostgresBin) + "/pg_ctl").c_str(), X_OK) != 0)
        GTEST_SKIP() << "postgresql-15 is not installed";
    const std::string dir = ScratchDirectory();
    ASSERT_TRUE(MakeSelfSignedCertificate(dir, "server", "IP:127.0.0.1")) << dir;
    ASSERT_TRUE(MakeSelfSignedCertificate(dir, "other", "IP:127.0.0.1")) << dir;
    PostgresServer server(dir + "/server.pem", dir + "/server.key");
    ASSERT_TRUE(server.Running) << server.Failure;
    const std::string port = std::to_string(server.Port);
    const std::string settings = "/postgres?sslmode=verify-full&sslrootcert=" + dir;
    const char* const query = "SELECT g, g * 2 FROM generate_series(0, 99) AS g";
    const struct {
        std::string Source;
        int Status;
        const char* Reason;  // a part of the reason when it fails
    } cases[] = {
        {"postgresql://curview:hunter2@127.0.0.1:" + port + settings + "/server.pem", 0, ""},
        {"postgresql://curview:hunter2@127.0.0.1:" + port + settings + "/other.pem", 2, "certificate verify failed"},
        {"postgresql://curview:hunter2@localhost:" + port + settings + "/server.pem", 2, "does not match host name"},
    };
    for (const auto& c : cases) {
        const InputResult result = LoadQuery(c.Source, query);
        EXPECT_EQ(result.Status, c.Status) << c.Source << ": " << result.Message;
        if (c.Status == 0) {
            EXPECT_EQ(DbView.Source.XMax, 99.0) << c.Source;
            EXPECT_EQ(DbView.Source.YMax[0], 198.0) << c.Source;
        } else {
            const std::string start = "curview: " + ShownSourceName(c.Source.c_str()) + ": ";
            EXPECT_EQ(result.Message.rfind(start, 0), 0u) << result.Message;
            EXPECT_NE(result.Message.find(c.Reason), std::string::npos) << result.Message;
            EXPECT_EQ(std::count(result.Message.begin(), result.Message.end(), '\n'), 1) << result.Message;
            EXPECT_EQ(result.Message.find("hunter2"), std::string::npos) << result.Message;
        }
        CloseDbView();
    }
#endif
}

}  // namespace
