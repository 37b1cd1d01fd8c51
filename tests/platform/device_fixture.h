// Test set-up shared by the device tests: graphics started afresh on the
// headless screen before each test.
#pragma once
#include <gtest/gtest.h>

#include "platform/device.h"
#include "platform/headless.h"

// Starts graphics with detection: whole-screen viewport, colour 15, the screen cleared.
inline void StartGraphics() {
    HeadlessSetDetectFails(false);
    int16_t driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
}

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override { StartGraphics(); }
    void TearDown() override { HeadlessSetDetectFails(false); }
};
