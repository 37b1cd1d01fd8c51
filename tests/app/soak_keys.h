// The seeded keys of the soak: the seed (CURVIEW_SOAK_SEED when set, so that
// a failure can be replayed), the random key drawn from it, and the awkward
// data files it presses them on. Shared by the soak and the tests that
// replay its sequences.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <random>
#include "app/app.h"
#include "platform/keys.h"

// ---- Constants ----------------------------------------------------------

constexpr unsigned DefaultSoakSeed = 20240601;

// Files whose ranges test the bound operations at their edges: one point (no X extent),
// values far from zero with a tiny extent, the widest float values, all values alike, tiny values.
inline const char* const SoakAwkwardTexts[] = {
    "One point\nX\nY\nA\n1,1\n5\n",
    "Far from zero\nX\nY\nA,B\n4,0\n1e7,1000000.5,1000000.25\n1.0000001e7,1000000.75,1000000.5\n"
    "1.0000002e7,1000000.5,1000000.25\n1.0000003e7,1000000.25,1000000.75\n",
    "Widest\nX\nY\nA,B\n3,0\n-3e38,-3.4e38,3.4e38\n0,0,0\n3e38,3.4e38,-3.4e38\n",
    "Alike\nX\nY\nA\n4,0\n2,7\n2,7\n2,7\n2,7\n",
    "Tiny\nX\nY\nA\n3,1e-30\n1e-30\n2e-30\n1.5e-30\n",
};

// ---- Operations ---------------------------------------------------------

// The seed: CURVIEW_SOAK_SEED when set, so that a failure can be replayed.
inline unsigned SoakSeed() {
    const char* text = getenv("CURVIEW_SOAK_SEED");
    return text != nullptr ? static_cast<unsigned>(strtoul(text, nullptr, 10)) : DefaultSoakSeed;
}

// One random key of the soak: mostly digits, point, minus, Enter, Backspace, arrows, F9 and F10,
// and one in ten any key of the key table but Esc, which never reaches the commands.
inline int16_t RandomSoakKey(std::mt19937& random) {
    static const int16_t others[] = {KeyLeft, KeyRight, KeyUp, KeyDown, KeyLeft, KeyRight, KeyUp, KeyDown,
                                     KeyEnter, KeyEnter, KeyBackspace, '.', '-', KeyF10, KeyF10, KeyF9};
    unsigned pick = random() % 1000;
    if (pick < 300) {
        return static_cast<int16_t>('0' + random() % 10);
    }
    if (pick < 900) {
        return others[random() % (sizeof others / sizeof others[0])];
    }
    int key = KeyEscape;
    while (key == KeyEscape) {
        key = KeyNameTable[random() % KeyNameCount].Code;
    }
    return static_cast<int16_t>(key);
}
