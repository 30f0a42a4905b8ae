#pragma once
// GLib names the causes of a failed start of a program with its own codes;
// a message says the system's reason instead ("No such file or directory").

#include <glib.h>

// The errno that a spawn error stands for, or 0 for a code without one or
// an error of another domain.
int SpawnErrno(const GError& error);
