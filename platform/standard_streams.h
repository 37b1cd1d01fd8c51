// The standard streams of a program made safe before it does anything else:
// closed descriptors 0, 1 and 2 opened on the null device, a reader that has
// gone away no longer ending the process, and texts such as --help whose
// writing is checked the way the system's own tools check it.
#pragma once

// Opens each of descriptors 0, 1 and 2 that is closed on the null device, and ignores
// SIGPIPE. Called first in main, before anything opens a file or a connection.
void PrepareStandardStreams();
// Opens each of descriptors 0, 1 and 2 that is closed on nullDevice (read for 0, write
// for 1 and 2), or, when that cannot be opened, on a pipe with no other end; false when
// one stays closed.
bool OpenClosedStandardStreams(const char* nullDevice);
// Writes an information text (--help, --version) to standard output and returns the
// exit status: 0 when all of it was written, else 1 after the line
// "PROGRAM: write error: REASON" on standard error.
int WriteInformationText(const char* program, const char* text);
