// Shared set-up of the graphics layer tests: graphics started on the headless
// screen with a blank screen, the device viewport read back through pixels,
// and the output of a run that must end the process.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "graph/graph.h"
#include "tests/support/screen_toolkit.h"

// Graphics started with detection on a blank screen, shut down afterwards.
class GraphScreen : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Checks, by setting the viewport's corner pixels and the one beyond its
// bottom-right corner, that the device viewport is left, top, right, bottom
// with clipping; blanks the screen afterwards.
void ExpectDeviceViewport(int left, int top, int right, int bottom);
// Runs body in a child process that must end with status 0; gives back what
// the child wrote to standard output.
std::string OutputOfEndingRun(const std::function<void()>& body);
