// A text file over a byte string that ends in a read error.
#include "tests/support/failing_text_source.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// ---- Operations ---------------------------------------------------------

// The cookie read: the next bytes of the source, then -1 (a read error) for ever.
ssize_t ReadThenFail(void* cookie, char* buffer, size_t size) {
    FailingSource* source = static_cast<FailingSource*>(cookie);
    if (source->Given == source->Bytes.size())
        return -1;
    const size_t n = std::min({size, source->MostPerRead, source->Bytes.size() - source->Given});
    std::memcpy(buffer, source->Bytes.data() + source->Given, n);
    source->Given += n;
    return static_cast<ssize_t>(n);
}

}  // namespace

TextFile OpenFailingTextFile(FailingSource* source, const char* path) {
    cookie_io_functions_t functions{ReadThenFail, nullptr, nullptr, nullptr};
    return TextFile{fopencookie(source, "r", functions), false, false, path};
}
