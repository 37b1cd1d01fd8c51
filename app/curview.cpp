// The curview program: the viewer in a real window, its standard streams made safe first.
#include "app/app.h"
#include "platform/standard_streams.h"

int main(int argc, char* argv[]) {
    PrepareStandardStreams();
    return ViewerMain(argc, argv);
}
