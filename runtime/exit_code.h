#pragma once
// The status the program's main returns; 0 unless something sets it.

extern int ExitCode;
