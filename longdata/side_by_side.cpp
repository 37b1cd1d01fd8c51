// The cores this process may run on, from its affinity mask.
// Rests on the kernel's affinity mask and the C++ threads.
#include "longdata/side_by_side.h"
#include <sched.h>

// ---- Operations ---------------------------------------------------------

size_t UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<size_t>(CPU_COUNT(&set));
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}
