// Ending the process with a status. Every failure that ends the program
// passes through EndProcess; the fuzz build links its own that returns to the fuzzer.
#pragma once

// Flushes standard output and ends the process with status.
[[noreturn]] void EndProcess(int status);
