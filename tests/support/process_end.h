// The rule of the test main (tests/support/test_main.cpp): the process that
// runs the tests ends only at the test program's end, and a child process of
// a test ends only after saying first that it is meant to end (the statement
// of a death test, the work of RunInChild).
#pragma once

// ---- Operations ---------------------------------------------------------

// Says that this child process is meant to end: its exit or abort is then its
// test's business, not an early end of the test program.
void ThisProcessMayEnd();
