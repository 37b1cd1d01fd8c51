// The curview program: the viewer in a real window. Rests on the viewer
// (app/app.h); the window backend is chosen at link time.
#include "app/app.h"

// ---- Operations ---------------------------------------------------------

int main(int argc, char* argv[]) { return ViewerMain(argc, argv); }
