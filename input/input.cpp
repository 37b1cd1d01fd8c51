// The result of a read of the input and its messages. Rests on the
// platform's console (standard output as the native loader writes it) and
// the exit statuses.
#include "input/input.h"
#include <cstdio>
#include "platform/console.h"
#include "platform/process.h"

// ---- Operations ---------------------------------------------------------

InputResult InputFailure(int status, const std::string& message, bool toError) {
    InputResult result;
    result.Status = status;
    result.Message = message;
    result.ToError = toError ? 1 : 0;
    return result;
}

// NOTE: the native message on standard output, whatever the input's format: a table, a stream
// or a followed file that cannot be opened or read is reported as a data file always was.
InputResult OpenFailure(const char* path) {
    return InputFailure(CannotOpenStatus, std::string("Unable to open file ") + path + "\n", false);
}

InputResult NoMemoryFailure() { return InputFailure(NoMemoryForDataStatus, "Out of memory\n", false); }

void WriteInputMessage(InputResult* result) {
    if (result->Written || result->Message.empty()) {
        result->Written = 1;
        return;
    }
    if (result->ToError) {
        std::fflush(stdout);
        std::fputs(result->Message.c_str(), stderr);
    } else {
        // The text is written as text, never read as a format.
        WriteText(result->Message.c_str());
    }
    result->Written = 1;
}
