// Build-time generator of the bash completion: copies the completion's source
// with each @CURVIEW_KEY_NAMES@ replaced by the key names of curview-render,
// taken from the key table the renderer itself reads (platform/keys.h), so
// that the completion offers exactly the names the renderer takes.
//
//   make_completion TEMPLATE OUTPUT   writes OUTPUT from TEMPLATE
//   make_completion --key-names       writes the key names, one a line
//
// Rests on the key table and the C++ standard library's streams.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include "platform/keys.h"

// ---- Constants ----------------------------------------------------------

constexpr const char* KeyNamesPlaceholder = "@CURVIEW_KEY_NAMES@";

// ---- Operations ---------------------------------------------------------

// The key names of the table, in its order, separated by separator.
static std::string KeyNames(const char* separator) {
    std::string names;
    for (int k = 0; k < KeyNameCount; k++) {
        if (k > 0)
            names += separator;
        names += KeyNameTable[k].Name;
    }
    return names;
}

// Writes output from template with the placeholder replaced; false, with a message, on failure.
static bool WriteCompletion(const char* templatePath, const char* outputPath) {
    std::ifstream in(templatePath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "make_completion: cannot read %s\n", templatePath);
        return false;
    }
    std::string script = text.str();
    const std::string placeholder = KeyNamesPlaceholder;
    const std::string names = KeyNames(" ");
    size_t replaced = 0;
    for (size_t at = script.find(placeholder); at != std::string::npos; at = script.find(placeholder, at + names.size())) {
        script.replace(at, placeholder.size(), names);
        replaced++;
    }
    if (replaced == 0) {
        std::fprintf(stderr, "make_completion: %s holds no %s\n", templatePath, KeyNamesPlaceholder);
        return false;
    }
    std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
    out << script;
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_completion: cannot write %s\n", outputPath);
        std::remove(outputPath);
        return false;
    }
    return true;
}

int main(int argc, char* argv[]) {
    if (argc == 2 && std::strcmp(argv[1], "--key-names") == 0) {
        std::printf("%s\n", KeyNames("\n").c_str());
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (argc != 3) {
        std::fputs("Usage: make_completion TEMPLATE OUTPUT\n       make_completion --key-names\n", stderr);
        return 2;
    }
    return WriteCompletion(argv[1], argv[2]) ? 0 : 1;
}
