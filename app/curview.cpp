// The curview program: the viewer in a real window.
#include "app/app.h"

int main(int argc, char* argv[]) { return ViewerMain(argc, argv); }
