// The process ending of the fuzz build: what EndProcess throws instead of ending.
#pragma once

// ---- Records ------------------------------------------------------------

struct ProcessEnded {
    int Status;  // the exit status the ordinary build would have ended with
};
