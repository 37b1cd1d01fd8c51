// Build-time generator of the bash completion: copies the completion's source
// with each placeholder (@CURVIEW_...@) replaced by what the programs
// themselves read: the key names of curview-render from the key table
// (platform/keys.h), the options of both programs and the names -f takes
// from the option table (app/option_table.h). So the completion offers
// exactly the names and options the programs take.
//
//   make_completion TEMPLATE OUTPUT     writes OUTPUT from TEMPLATE
//   make_completion --key-names         writes the key names, one a line
//   make_completion --options PROGRAM   writes the options PROGRAM takes, one a line
//   make_completion --heads PROGRAM     writes the heads of PROGRAM's option lines, one a line
//
// PROGRAM is curview or curview-render. Rests on the key table, the option
// table and the C++ standard library's streams.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include "app/option_table.h"
#include "platform/keys.h"

// ---- Constants ----------------------------------------------------------

constexpr const char* PlaceholderStart = "@CURVIEW_";

// Which rows a list of options is made of.
enum OptionChoice : uint8_t {
    ViewerOptions,     // those curview shows
    RenderOptions,     // those curview-render shows
    LongValueOptions,  // the parser's long options that take a value
    FormatOptions,     // the parser's options whose value is a format name
    FreeValueOptions,  // the parser's options that take any value
    EndingOptions,     // the parser's options that write a text and end
};

// ---- Records ------------------------------------------------------------

// A placeholder of the template and the text that stands for it.
struct PlaceholderRow {
    const char* Name;  // "@CURVIEW_KEY_NAMES@"
    std::string Text;
};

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

// The names -f takes, in the table's order, separated by blanks.
static std::string FormatNames() {
    std::string names;
    for (const FormatNameRow& row : FormatNameTable)
        names += std::string(names.empty() ? "" : " ") + row.Name;
    return names;
}

// Whether the row belongs to the list; the parser's lists leave out -o, which it never sees.
static bool RowChosen(const OptionRow& row, uint8_t choice) {
    const bool parsed = row.Code != RendererOwnOption;
    switch (choice) {
    case ViewerOptions: return ProgramTakes(row, ViewerProgram);
    case RenderOptions: return ProgramTakes(row, RenderProgram);
    case LongValueOptions: return parsed && row.Argument != nullptr && row.Long != nullptr;
    case FormatOptions: return parsed && row.Argument != nullptr && row.Value == FormatValue;
    case FreeValueOptions: return parsed && row.Argument != nullptr && row.Value == AnyValue;
    case EndingOptions: return parsed && row.Ends != 0;
    }
    return false;
}

// The chosen options in the table's order, each row's short one before its long one, separated by separator.
static std::string OptionWords(uint8_t choice, const char* separator) {
    std::string words;
    auto add = [&](const std::string& word) { words += (words.empty() ? "" : separator) + word; };
    for (const OptionRow& row : OptionTable) {
        if (!RowChosen(row, choice))
            continue;
        if (row.Short != 0 && choice != LongValueOptions)
            add(std::string{'-', row.Short});
        if (row.Long != nullptr)
            add(std::string("--") + row.Long);
    }
    return words;
}

// The short letters of the parser's options that take a value, for a bracket pattern: "fxy".
static std::string ValueLetters() {
    std::string letters;
    for (const OptionRow& row : OptionTable)
        if (row.Code != RendererOwnOption && row.Short != 0 && row.Argument != nullptr)
            letters += row.Short;
    return letters;
}

// The heads of the program's option lines, without their leading blanks, one a line.
static std::string OptionHeads(uint8_t program) {
    std::string heads;
    for (const OptionRow& row : OptionTable) {
        if (!ProgramTakes(row, program))
            continue;
        const OptionHeadRecord head = OptionHead(row);
        heads += std::string(head.Text + std::strspn(head.Text, " ")) + "\n";
    }
    return heads;
}

// Replaces every placeholder in script; false, with a message, for one that is missing or unknown.
// NOTE: each placeholder must stand in the template, so that a renamed one cannot go unfilled.
static bool FillPlaceholders(std::string& script, const char* templatePath) {
    const PlaceholderRow rows[] = {
        {"@CURVIEW_KEY_NAMES@", KeyNames(" ")},
        {"@CURVIEW_FORMATS@", FormatNames()},
        {"@CURVIEW_OPTIONS@", OptionWords(ViewerOptions, " ")},
        {"@CURVIEW_RENDER_OPTIONS@", OptionWords(RenderOptions, " ")},
        {"@CURVIEW_LONG_VALUE_OPTIONS@", OptionWords(LongValueOptions, " | ")},
        {"@CURVIEW_VALUE_LETTERS@", ValueLetters()},
        {"@CURVIEW_FORMAT_OPTIONS@", OptionWords(FormatOptions, " | ")},
        {"@CURVIEW_FREE_VALUE_OPTIONS@", OptionWords(FreeValueOptions, " | ")},
        {"@CURVIEW_ENDING_OPTIONS@", OptionWords(EndingOptions, " | ")},
    };
    for (const PlaceholderRow& row : rows) {
        const std::string name = row.Name;
        size_t replaced = 0;
        for (size_t at = script.find(name); at != std::string::npos; at = script.find(name, at + row.Text.size())) {
            script.replace(at, name.size(), row.Text);
            replaced++;
        }
        if (replaced == 0) {
            std::fprintf(stderr, "make_completion: %s holds no %s\n", templatePath, row.Name);
            return false;
        }
    }
    const size_t left = script.find(PlaceholderStart);
    if (left != std::string::npos) {
        std::fprintf(stderr, "make_completion: %s holds an unknown placeholder at %s\n", templatePath,
                     script.substr(left, 40).c_str());
        return false;
    }
    return true;
}

// Writes output from template with the placeholders replaced; false, with a message, on failure.
static bool WriteCompletion(const char* templatePath, const char* outputPath) {
    std::ifstream in(templatePath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "make_completion: cannot read %s\n", templatePath);
        return false;
    }
    std::string script = text.str();
    if (!FillPlaceholders(script, templatePath))
        return false;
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

// Writes text to standard output; 0, or 1 when it could not be written.
static int WriteList(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

int main(int argc, char* argv[]) {
    if (argc == 2 && std::strcmp(argv[1], "--key-names") == 0)
        return WriteList(KeyNames("\n") + "\n");
    if (argc == 3 && (std::strcmp(argv[1], "--options") == 0 || std::strcmp(argv[1], "--heads") == 0)) {
        const bool viewer = std::strcmp(argv[2], "curview") == 0;
        if (viewer || std::strcmp(argv[2], "curview-render") == 0) {
            const uint8_t program = viewer ? ViewerProgram : RenderProgram;
            if (std::strcmp(argv[1], "--heads") == 0)
                return WriteList(OptionHeads(program));
            return WriteList(OptionWords(viewer ? ViewerOptions : RenderOptions, "\n") + "\n");
        }
    }
    if (argc != 3 || argv[1][0] == '-') {
        std::fputs("Usage: make_completion TEMPLATE OUTPUT\n       make_completion --key-names\n"
                   "       make_completion --options|--heads curview|curview-render\n",
                   stderr);
        return 2;
    }
    return WriteCompletion(argv[1], argv[2]) ? 0 : 1;
}
