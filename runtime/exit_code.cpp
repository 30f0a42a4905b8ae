/*
 * Holds the exit status as a mutable global starting at 0.
 */
#include "runtime/exit_code.h"

int ExitCode = 0;
