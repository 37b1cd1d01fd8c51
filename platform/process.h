// Ending the process with a status, and the statuses the programs end with.
// Every failure that ends the program passes through EndProcess; the fuzz
// build links its own that returns to the fuzzer. Rests on nothing.
#pragma once

// ---- Constants ----------------------------------------------------------

// The exit statuses of curview and curview-render; scripts read them, so none
// of them ever changes.
constexpr int NormalEndStatus = 0;              // ESC in the command loop; curview-render --help
constexpr int UsageStatus = 1;                  // no data-file argument, or a column request that cannot be met
constexpr int CannotOpenStatus = 2;             // the data file cannot be opened, or a read of it fails
constexpr int NoMemoryForDataStatus = 3;        // an array of the data set cannot be allocated
constexpr int BadPointCountStatus = 4;          // a negative or zero count, one above 16000, or no point read
constexpr int GraphicsFailureStatus = 0;        // a graphics failure, or no memory inside the graphics layer
constexpr int InformationNotWrittenStatus = 1;  // the text of --help could not be written
constexpr int OutputProblemStatus = 5;          // curview-render: the output path is missing or cannot be written

// ---- Operations ---------------------------------------------------------

// Flushes standard output and ends the process with status.
[[noreturn]] void EndProcess(int status);
