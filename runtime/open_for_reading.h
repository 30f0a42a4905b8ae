#pragma once
// Opening a file for reading, safely whatever is found at its path: only a
// regular file or a directory is ever opened, and never in a way that can
// wait. A named pipe, a device or a socket is refused as a directory refuses
// to be read, with EISDIR: a pipe would wait for a writer for good, and a
// device can yield bytes without end or act on being opened.

#include <string>

// The descriptor (close-on-exec), or -1 with errno set.
int OpenForReading(const std::string& path);
// The same for a path looked up from the folder `folder` (openat).
int OpenForReadingAt(int folder, const std::string& path);
