// A viewer loaded from a data text and in graphics mode on the headless screen,
// for the screen, command and soak tests; and the example data texts they use.
#pragma once
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "app/app.h"
#include "graph/graph.h"
#include "platform/device.h"
#include "platform/far_heap.h"
#include "platform/screen.h"
#include "platform/text_file.h"
#include "tests/support/screen_toolkit.h"

// ---- Constants ----------------------------------------------------------

// Ten points, X from the step 1 (0 to 9), Y from 2 to 4: full scale X 0 to 9.9, Y 1.8 to 4.2.
inline const char* const TenPointText =
    "Ten point example\n"
    "Time\n"
    "Level\n"
    "Level\n"
    "10,1\n"
    "2\n2.5\n3\n3.5\n4\n3\n2.2\n2.8\n3.3\n3.9\n";

// Two series over the same ten points, the second from 1 to 3: Y full scale 0.7 to 4.3.
inline const char* const TwoSeriesText =
    "Two series\n"
    "Time\n"
    "Level\n"
    "Upper,Lower\n"
    "10,1\n"
    "2,1\n2.5,1.5\n3,2\n3.5,2.5\n4,3\n3,2\n2.2,1.2\n2.8,1.8\n3.3,2.3\n3.9,2.9\n";

// Six series with long names, X given on each line (step 0).
inline const char* const SixSeriesText =
    "Six series\n"
    "Seconds\n"
    "Volts\n"
    "Alpha channel,Beta channel,Gamma channel,Delta channel,Epsilon channel,Zeta channel\n"
    "5,0\n"
    "0,1,2,3,4,5,6\n"
    "1,2,3,4,5,6,7\n"
    "2,1,3,2,4,3,5\n"
    "3,4,2,5,3,6,4\n"
    "4,3,3,3,3,3,3\n";

// ---- Operations ---------------------------------------------------------

// Loads a data text into the data set, with the viewer state at its start values.
inline void LoadDataText(const char* text) {
    ResetViewerState();
    TextFile file;
    ASSERT_TRUE(OpenTextBuffer(&file, text, strlen(text)));
    LoadDataFile(&file);
}

// The viewer as the command loop holds it after start-up: loaded, in graphics mode, screen drawn.
class ViewerFixture : public ::testing::Test {
protected:
    void Start(const char* text) {
        LoadDataText(text);
        InitSEGraphics("", 0, 0);
        RedrawScreen();
    }
    void TearDown() override {
        if (WindowTable != nullptr) {
            ShutdownGraphics();
        }
        ReleaseDataSet();
    }
};
