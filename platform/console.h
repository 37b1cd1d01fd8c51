// The text console: clearing the text screen, reading one key without echo,
// writing text to standard output (and to the window's text screen).
#pragma once

// Clears the terminal when standard output is one, and the window's text screen.
void ClearTextScreen();
// Shows the screen unless a key already waits, then waits for one key (see DisplayReadKey):
// character code, or 0 then the scan code.
int ReadKey();
// Writes text to standard output, and to the text screen while a window is open.
void WriteText(const char* text);
