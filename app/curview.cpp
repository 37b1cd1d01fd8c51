// The curview program: the viewer in a real window, its standard streams made
// safe first. Rests on the viewer (app/app.h) and the standard streams
// (platform/standard_streams.h); the window backend is chosen at link time.
#include "app/app.h"
#include "platform/standard_streams.h"

// ---- Operations ---------------------------------------------------------

int main(int argc, char* argv[]) {
    PrepareStandardStreams();
    return ViewerMain(argc, argv);
}
