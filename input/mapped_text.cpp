// A regular file's text read where it lies. The address space for the text
// and a page after it is reserved as anonymous zeros first and the file mapped
// over its start, so the byte after the text is always a zero. While a guarded
// reading runs, a bus error inside the mapping (a page beyond the end of a file
// that shrank) is answered by mapping a page of zeros over the page that
// vanished and noting it; the faulting read then goes on and reads zeros.
// Rests on POSIX mmap, sigaction and fstat.
#include "input/mapped_text.h"
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cstdint>

// ---- State --------------------------------------------------------------

MappedTextSettingsRecord MappedTextSettings;

static std::atomic<uintptr_t> GuardedBegin = 0;  // the mapping a guarded reading runs over, from, 0
static std::atomic<uintptr_t> GuardedEnd = 0;    // and to, 0
static std::atomic<bool> PageVanished = false;   // true once a page of it was answered by zeros, false
static struct sigaction PreviousBusAction;       // the action for SIGBUS before the guard, restored after it

// ---- Operations ---------------------------------------------------------

// The bytes of a page of memory.
static size_t PageBytes() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

MappedText::~MappedText() { ReleaseMappedText(this); }

bool MapTextFile(int descriptor, const char* path, MappedText* text) {
    ReleaseMappedText(text);
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0)
        return false;
    const size_t size = static_cast<size_t>(status.st_size);
    const size_t page = PageBytes();
    const size_t reserved = (size + page - 1) / page * page + page;
    void* room = mmap(nullptr, reserved, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED)
        return false;
    if (size > 0 && mmap(room, size, PROT_READ, MAP_SHARED | MAP_FIXED, descriptor, 0) == MAP_FAILED) {
        munmap(room, reserved);
        return false;
    }
    // The pages are read in order, each piece by one core.
    if (size > 0)
        madvise(room, size, MADV_WILLNEED);
    text->Bytes = static_cast<const char*>(room);
    text->Size = size;
    text->Reserved = reserved;
    if (MappedTextSettings.CutTo >= 0)
        (void)truncate(path, MappedTextSettings.CutTo);
    return true;
}

// NOTE: mmap is not on the list of calls safe in a signal handler, but the fault is synchronous (the
// thread that reads the vanished page takes it, inside no library call), so nothing it interrupts can
// be left half done by it.
static void AnswerBusError(int signal, siginfo_t* info, void* context) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    if (address >= GuardedBegin.load() && address < GuardedEnd.load()) {
        const uintptr_t page = address & ~(uintptr_t(PageBytes()) - 1);
        if (mmap(reinterpret_cast<void*>(page), PageBytes(), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
                 0) != MAP_FAILED) {
            PageVanished = true;
            return;
        }
    }
    // Not a page of the mapping: the action there was before takes the fault when it comes again.
    (void)signal;
    (void)context;
    sigaction(SIGBUS, &PreviousBusAction, nullptr);
}

bool ReadMappedText(const MappedText& text, int descriptor, const std::function<void()>& read) {
    if (text.Size == 0) {
        read();
        return true;
    }
    GuardedBegin = reinterpret_cast<uintptr_t>(text.Bytes);
    GuardedEnd = reinterpret_cast<uintptr_t>(text.Bytes) + text.Size;
    PageVanished = false;
    struct sigaction guard = {};
    guard.sa_sigaction = AnswerBusError;
    guard.sa_flags = SA_SIGINFO;
    sigemptyset(&guard.sa_mask);
    sigaction(SIGBUS, &guard, &PreviousBusAction);
    read();
    sigaction(SIGBUS, &PreviousBusAction, nullptr);
    GuardedBegin = 0;
    GuardedEnd = 0;
    struct stat status;
    const bool shorter = fstat(descriptor, &status) != 0 || status.st_size < static_cast<off_t>(text.Size);
    return !PageVanished && !shorter;
}

void ReleaseMappedText(MappedText* text) {
    if (text->Bytes)
        munmap(const_cast<char*>(text->Bytes), text->Reserved);
    text->Bytes = nullptr;
    text->Size = 0;
    text->Reserved = 0;
}
