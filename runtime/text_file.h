#pragma once
// A text file handle that reads first lines, byte for byte.

#include <string>

class TextFile {
 public:
  TextFile() = default;
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }

 private:
  friend void AssignFile(TextFile& f, const std::string& path);
  friend void AttachDescriptor(TextFile& f, int fd);
  friend void Reset(TextFile& f);
  // Makes an open descriptor f's open file (closing what f had open), for a
  // caller that opened the file its own way; f closes it from then on.
  void AttachDescriptor(TextFile& f, int fd);
  friend void Read(TextFile& f, std::string& line);
  friend void CloseFile(TextFile& f);

  std::string path_;
  int fd_ = -1;
  // Bytes read from the file but not yet handed out; the line end that
  // stopped the last Read stays here, so a second Read yields "".
  std::string pending_;
  bool eof_ = false;
};

// Names the file; closes it first if it is open.
void AssignFile(TextFile& f, const std::string& path);
// Opens the named file for reading only (reopens it if it is open). What is
// neither a regular file nor a directory (a named pipe, a device, a socket)
// is refused as a directory's read is, with "Access denied"; nothing waits.
void Reset(TextFile& f);
// Makes an open descriptor f's open file (closing what f had open), for a
// caller that opened the file its own way; f closes it from then on.
void AttachDescriptor(TextFile& f, int fd);
// Every byte up to, not including, the next line feed or carriage return;
// the rest of the file when there is none. Bytes are taken as they stand.
// A line longer than 64 KiB is cut there (a further Read goes on with its
// rest), so no file, however large, costs more.
void Read(TextFile& f, std::string& line);
void CloseFile(TextFile& f);

// Assigns the path to f, opens it, reads its first line into line and
// closes it. A failure raises EInOutError at its step and leaves f as the
// step found it (open, when the read fails).
void ReadFirstLine(TextFile& f, const std::string& path, std::string& line);
// The same with a handle of its own, closed on failure too.
std::string ReadFirstLine(const std::string& path);
