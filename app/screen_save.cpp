// Saving the screen shown: encoded once in memory, so that the file either
// holds the whole picture or is not made, and written as a numbered new file
// beside nothing it could replace; the picture is the one curview-render
// writes for the same input and keys, at scale 1.
// NOTE: only the curview program lets s save: curview-render writes its one
// picture, and the tests and fuzzers that press keys at random write no files.
// Rests on the screens, the PNG encoder and the new file (output/), the
// command line (app/options.h) and the title's notes.
#include "app/screen_save.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include "app/options.h"
#include "app/title_notes.h"
#include "output/output.h"
#include "platform/screen.h"

// ---- Constants ----------------------------------------------------------

constexpr const char* PictureSuffix = ".png";
// The endings taken off after the extension's, so that a compressed file names its picture as its text would.
constexpr const char* CompressionEndings[] = {".gz", ".xz", ".zst"};

// ---- State --------------------------------------------------------------

ScreenSaveRecord ScreenSave = {0, 0};
static uint8_t SavedPixels[ScreenHeight][ScreenWidth];  // the screen being saved, palette indices

// ---- Operations ---------------------------------------------------------

void AllowScreenSaving(bool allowed) { ScreenSave.Allowed = allowed ? 1 : 0; }

bool KeyReadsTheScreen(int16_t key) { return key == KeyLowerS && ScreenSave.Allowed; }

// True when text ends in ending.
static bool EndsWith(const std::string& text, const char* ending) {
    size_t length = std::strlen(ending);
    return text.size() > length && text.compare(text.size() - length, length, ending) == 0;
}

// Takes the extension off a name: from its last point on, unless that point starts the name.
static std::string WithoutExtension(const std::string& name) {
    size_t point = name.rfind('.');
    return point == std::string::npos || point == 0 ? name : name.substr(0, point);
}

std::string PictureStem(const char* path) {
    if (path == nullptr || std::strcmp(path, "-") == 0)
        return UnnamedPictureStem;
    std::string name = path;
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    for (const char* ending : CompressionEndings)
        if (EndsWith(name, ending)) {
            name.resize(name.size() - std::strlen(ending));
            break;
        }
    name = WithoutExtension(name);
    if (name.empty() || name == "." || name == "..")
        return UnnamedPictureStem;
    return name;
}

// The current directory's path for a message, "." when it cannot be told.
static std::string CurrentDirectoryName() {
    char* path = getcwd(nullptr, 0);
    std::string name = path ? path : ".";
    free(path);
    return name;
}

void SaveShownScreen() {
    ScreenSave.Used = 1;
    RenderShownScreen(SavedPixels);
    std::string bytes;
    if (!IndexedPngBytes(SavedPixels, &bytes)) {
        ShowPassingNote("not saved: the picture could not be made");
        return;
    }
    std::string name, problem;
    if (!WriteNumberedNewFile(".", PictureStem(CommandLine.FileName), PictureSuffix, bytes, &name, &problem)) {
        // The directory is named by its path, not as ".".
        if (problem.compare(0, 2, ".:") == 0)
            problem = CurrentDirectoryName() + problem.substr(1);
        ShowPassingNote("not saved: " + problem);
        return;
    }
    ShowPassingNote("saved " + name);
}

const char* SaveKeyHelpText() {
    return "\n"
           "s     Saves the screen as a PNG in the current directory.\n";
}
