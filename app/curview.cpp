// The curview program: the viewer in a real window, its standard streams made
// safe first, and s saving the screen (app/screen_save.h). Rests on the viewer (app/app.h) and the standard streams
// (platform/standard_streams.h); the window backend is chosen at link time.
#include "app/app.h"
#include "app/screen_save.h"
#include "platform/standard_streams.h"

// ---- Operations ---------------------------------------------------------

int main(int argc, char* argv[]) {
    PrepareStandardStreams();
    AllowScreenSaving(true);
    return ViewerMain(argc, argv);
}
