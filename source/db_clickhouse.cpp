// The ClickHouse engine over its HTTP interface through libcurl: the query
// sent in the body of a POST with the database and readonly in the address,
// the user and password as HTTP authentication, over TLS for clickhouses://
// as libcurl does it (the peer's certificate and its host name verified,
// against the system's CA certificates or the file cacert= names; a client
// certificate and key when cert= and key= name them), the
// answer read as TabSeparated, and each parameter written as the exact bits
// of its double, since an old server reads no query parameters and need not
// round decimals as strtod does. Rests on libcurl and the source's records.
#include "source/db_engines.h"
#include <curl/curl.h>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---- Constants ----------------------------------------------------------

constexpr long ClickHouseTimeoutSeconds = 600;  // the longest a query may run
constexpr long ConnectTimeoutSeconds = 10;      // the longest the connection may take
constexpr const char* HttpPort = "8123";        // ClickHouse's HTTP port unless the source names one
constexpr const char* HttpsPort = "8443";       // and its HTTPS port

// ---- Records ------------------------------------------------------------

// One ClickHouse source: where it is asked, and the handle of libcurl.
struct ClickHouseRecord {
    ClickHouseAddress Address;  // its address, credentials and CA file
    CURL* Curl;                 // libcurl's handle, owned, null
};

// ---- Operations ---------------------------------------------------------

// Appends the bytes libcurl hands over to the string at sink.
static size_t KeepBytes(char* bytes, size_t size, size_t count, void* sink) {
    static_cast<std::string*>(sink)->append(bytes, size * count);
    return size * count;
}

// A %XX escape of a URI undone.
static std::string Unescaped(const std::string& text) {
    std::string plain;
    for (size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '%' && k + 2 < text.size()) {
            plain += char(std::strtol(text.substr(k + 1, 2).c_str(), nullptr, 16));
            k += 2;
        } else {
            plain += text[k];
        }
    }
    return plain;
}

// Takes the settings after the database's '?' (cacert=, cert= and key= PATH, with %XX escapes)
// into the address; false with the reason.
static bool TakeClickHouseSettings(const std::string& settings, bool secure, ClickHouseAddress* address,
                                   std::string* error) {
    for (size_t start = 0; start < settings.size();) {
        size_t end = settings.find('&', start);
        if (end == std::string::npos)
            end = settings.size();
        const std::string setting = settings.substr(start, end - start);
        const size_t equals = setting.find('=');
        const std::string name = setting.substr(0, equals);
        std::string* file = name == "cacert" ? &address->CaFile
                            : name == "cert" ? &address->CertificateFile
                            : name == "key"  ? &address->KeyFile
                                             : nullptr;
        if (!file || equals == std::string::npos || equals + 1 == setting.size()) {
            // The setting's name alone: its value might be a secret.
            *error = "no setting " + name + (equals == std::string::npos ? "" : "=") +
                     " of a ClickHouse source (cacert=, cert= and key= name files)";
            return false;
        }
        if (!secure) {
            // NOTE: a file of TLS named for plain HTTP is refused, never ignored: the user meant TLS.
            *error = name + "= is for clickhouses:// (HTTPS); clickhouse:// is plain HTTP";
            return false;
        }
        *file = Unescaped(setting.substr(equals + 1));
        start = end + 1;
    }
    return true;
}

bool ReadClickHouseUri(const char* uri, ClickHouseAddress* address, std::string* error) {
    *address = ClickHouseAddress{};
    const bool secure = std::strncmp(uri, "clickhouses://", 14) == 0;
    std::string rest = uri + (secure ? 14 : std::strlen("clickhouse://"));
    const size_t slash = rest.find('/');
    const size_t question = rest.find('?', slash == std::string::npos ? 0 : slash);
    std::string host = rest.substr(0, slash);
    const std::string database = slash == std::string::npos ? "" : rest.substr(slash + 1, question - slash - 1);
    const size_t at = host.rfind('@');
    if (at != std::string::npos) {
        const std::string user = host.substr(0, at);
        const size_t colon = user.find(':');
        address->User = Unescaped(user.substr(0, colon));
        address->Password = colon == std::string::npos ? "" : Unescaped(user.substr(colon + 1));
        host = host.substr(at + 1);
    }
    if (host.empty() || database.empty()) {
        *error = secure ? "not clickhouses://HOST[:PORT]/DATABASE[?cacert=PATH]" : "not clickhouse://HOST[:PORT]/DATABASE";
        return false;
    }
    if (question != std::string::npos && !TakeClickHouseSettings(rest.substr(question + 1), secure, address, error))
        return false;
    if (host.find(':') == std::string::npos || host.back() == ']')
        host += std::string(":") + (secure ? HttpsPort : HttpPort);
    char* escaped = curl_easy_escape(nullptr, Unescaped(database).c_str(), 0);
    address->Url = (secure ? "https://" : "http://") + host + "/?readonly=1&database=" + (escaped ? escaped : "");
    curl_free(escaped);
    return true;
}

// Aborts the transfer once a cancel was asked for.
static int StopTransferWhenCancelled(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return DbQueryCancelled.load() ? 1 : 0;
}

// The reason of a failed transfer: libcurl's text of its code, with its detail (the certificate's
// problem, the host and port it could not reach) when that says more, on one line.
static std::string TransferFailure(CURLcode code, const char* detail) {
    std::string reason = curl_easy_strerror(code);
    std::string more = detail;
    while (!more.empty() && (more.back() == '\n' || more.back() == ' '))
        more.pop_back();
    for (char& c : more)
        if (c == '\n')
            c = ' ';
    if (more.find(reason) != std::string::npos)
        return more;
    return more.empty() ? reason : reason + ": " + more;
}

// Sends sql and reads the whole answer into body; false with the reason (the server's first line).
static bool AskClickHouse(ClickHouseRecord* source, const std::string& sql, std::string* body, std::string* error) {
    CURL* curl = source->Curl;
    body->clear();
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, source->Address.Url.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, sql.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(sql.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, ClickHouseTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, StopTransferWhenCancelled);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    // NOTE: verification is libcurl's default, set again here so that no reset can lose it.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!source->Address.CaFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, source->Address.CaFile.c_str());
    if (!source->Address.CertificateFile.empty())
        curl_easy_setopt(curl, CURLOPT_SSLCERT, source->Address.CertificateFile.c_str());
    if (!source->Address.KeyFile.empty())
        curl_easy_setopt(curl, CURLOPT_SSLKEY, source->Address.KeyFile.c_str());
    char detail[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    if (!source->Address.User.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, source->Address.User.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, source->Address.Password.c_str());
    }
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (code != CURLE_OK) {
        *error = TransferFailure(code, detail);
        return false;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        *error = body->substr(0, body->find('\n'));
        if (error->empty())
            *error = "the server answered " + std::to_string(status);
        return false;
    }
    return true;
}

bool OpenClickHouse(const char* uri, void** handle, std::string* error) {
    ClickHouseRecord* source = new ClickHouseRecord{};
    if (!ReadClickHouseUri(uri, &source->Address, error)) {
        delete source;
        return false;
    }
    source->Curl = curl_easy_init();
    std::string body;
    if (!source->Curl || !AskClickHouse(source, "SELECT 1", &body, error)) {
        if (source->Curl)
            curl_easy_cleanup(source->Curl);
        delete source;
        return false;
    }
    *handle = source;
    return true;
}

void CloseClickHouse(void* handle) {
    ClickHouseRecord* source = static_cast<ClickHouseRecord*>(handle);
    curl_easy_cleanup(source->Curl);
    delete source;
}

std::string ClickHouseParam(int n) { return "{curview_bound_" + std::to_string(n) + "}"; }

// sql with each placeholder replaced by its double's exact bits.
static std::string WithParams(std::string sql, const std::vector<double>& params) {
    for (size_t k = params.size(); k >= 1; --k) {
        const std::string mark = ClickHouseParam(int(k));
        // The double's eight bytes, lowest first, as reinterpretAsFloat64 reads a string's.
        const uint64_t bits = std::bit_cast<uint64_t>(params[k - 1]);
        char hex[17];
        for (int b = 0; b < 8; ++b)
            std::snprintf(hex + 2 * b, 3, "%02X", unsigned((bits >> (8 * b)) & 0xFF));
        const std::string value = "reinterpretAsFloat64(unhex('" + std::string(hex, 16) + "'))";
        for (size_t at = sql.find(mark); at != std::string::npos; at = sql.find(mark, at + value.size()))
            sql.replace(at, mark.size(), value);
    }
    return sql;
}

// The kind of a column by its type's name.
static uint8_t KindOfTypeName(std::string type) {
    if (type.rfind("Nullable(", 0) == 0)
        type = type.substr(9, type.size() - 10);
    if (type.rfind("Date", 0) == 0)
        return DbTimeColumn;
    if (type.rfind("Int", 0) == 0 || type.rfind("UInt", 0) == 0 || type.rfind("Float", 0) == 0 ||
        type.rfind("Decimal", 0) == 0)
        return DbNumberColumn;
    return DbOtherColumn;
}

// The fields of one line of TabSeparated, escapes of a name undone.
static std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (size_t k = 0; k < line.size(); ++k) {
        if (line[k] == '\t')
            fields.emplace_back();
        else if (line[k] == '\\' && k + 1 < line.size())
            fields.back() += line[++k] == 't' ? '\t' : (line[k] == 'n' ? '\n' : line[k]);
        else
            fields.back() += line[k];
    }
    return fields;
}

bool DescribeClickHouse(void* handle, const std::string& sql, std::vector<DbColumn>* columns, std::string* error) {
    std::string body;
    if (!AskClickHouse(static_cast<ClickHouseRecord*>(handle), sql + " FORMAT TabSeparatedWithNamesAndTypes", &body,
                       error))
        return false;
    const size_t first = body.find('\n');
    const size_t second = first == std::string::npos ? std::string::npos : body.find('\n', first + 1);
    if (second == std::string::npos) {
        *error = "the server gave no column names";
        return false;
    }
    const std::vector<std::string> names = SplitFields(body.substr(0, first));
    const std::vector<std::string> types = SplitFields(body.substr(first + 1, second - first - 1));
    columns->clear();
    for (size_t k = 0; k < names.size() && k < types.size(); ++k)
        columns->push_back({names[k], KindOfTypeName(types[k]), types[k]});
    return true;
}

// NOTE: a number comes back as the shortest decimal that reads to the same double.
bool RunClickHouse(void* handle, const std::string& sql, const std::vector<double>& params, DbRows* rows,
                   std::string* error) {
    std::string body;
    if (!AskClickHouse(static_cast<ClickHouseRecord*>(handle), WithParams(sql, params) + " FORMAT TabSeparated", &body,
                       error))
        return false;
    rows->Columns = -1;
    for (size_t start = 0; start < body.size();) {
        size_t end = body.find('\n', start);
        if (end == std::string::npos)
            end = body.size();
        const std::vector<std::string> fields = SplitFields(body.substr(start, end - start));
        if (rows->Columns < 0)
            rows->Columns = int(fields.size());
        for (const std::string& field : fields) {
            const bool null = field == "\\N" || field == "N";
            rows->Values.push_back(null ? 0.0 : std::strtod(field.c_str(), nullptr));
            rows->Null.push_back(null ? 1 : 0);
        }
        start = end + 1;
    }
    if (rows->Columns < 0)
        rows->Columns = 0;
    return true;
}
