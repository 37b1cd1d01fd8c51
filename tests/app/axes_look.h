// The look of the axes a test runs under: set when the test begins and given
// back when it ends, so that the tests of a table's mechanics that compare
// with a data file's picture or numbers run with the data file's axes.
// Rests on the look of the axes (app/table_axes.h).
#pragma once
#include <cstdint>
#include "app/table_axes.h"

// ---- Records ------------------------------------------------------------

// Holds the look asked for while it lives.
struct AxesLookForTest {
    uint8_t Saved;  // the look asked for before, AutoAxes
    explicit AxesLookForTest(uint8_t look) : Saved(AxesChoice.Asked) { AxesChoice.Asked = look; }
    ~AxesLookForTest() { AxesChoice.Asked = Saved; }
    AxesLookForTest(const AxesLookForTest&) = delete;
    AxesLookForTest& operator=(const AxesLookForTest&) = delete;
};
