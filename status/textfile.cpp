#include "status/textfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "glib_support/glib_owners.h"

namespace {

// GLib opens its temporary file with the mode under the process's umask; a
// collector that reads the file runs as another user, so the mode is the
// same whatever umask the caller has. The program has one thread.
class UmaskCleared {
 public:
  UmaskCleared() : saved_(umask(0)) {}
  ~UmaskCleared() { umask(saved_); }
  UmaskCleared(const UmaskCleared&) = delete;
  UmaskCleared& operator=(const UmaskCleared&) = delete;

 private:
  mode_t saved_;
};

int FileErrno(int code) {
  switch (code) {
    case G_FILE_ERROR_ACCES:
      return EACCES;
    case G_FILE_ERROR_PERM:
      return EPERM;
    case G_FILE_ERROR_ROFS:
      return EROFS;
    case G_FILE_ERROR_NOENT:
      return ENOENT;
    case G_FILE_ERROR_NOTDIR:
      return ENOTDIR;
    case G_FILE_ERROR_EXIST:
      return EEXIST;
    case G_FILE_ERROR_NAMETOOLONG:
      return ENAMETOOLONG;
    case G_FILE_ERROR_LOOP:
      return ELOOP;
    case G_FILE_ERROR_ISDIR:
      return EISDIR;
    case G_FILE_ERROR_NOSPC:
      return ENOSPC;
    case G_FILE_ERROR_IO:
      return EIO;
    case G_FILE_ERROR_MFILE:
      return EMFILE;
    case G_FILE_ERROR_NFILE:
      return ENFILE;
    default:
      return 0;
  }
}

// The temporary file's name is GLib's: the report names the file asked for.
// A missing right or folder stops the temporary file being made; anything
// else stops it being written or put in place.
std::string Failure(const std::string& path, const GError& error) {
  const int number = error.domain == G_FILE_ERROR ? FileErrno(error.code) : 0;
  const std::string reason = number != 0 ? std::strerror(number) : error.message;
  switch (number) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return "cannot create a file beside " + path + ": " + reason;
    default:
      return "cannot write " + path + ": " + reason;
  }
}

}  // namespace

void WriteFileWhole(const std::string& path, const std::string& text) {
  GError* failure = nullptr;
  bool written = false;
  {
    const UmaskCleared cleared;
    written = g_file_set_contents_full(
        path.c_str(), text.data(), static_cast<gssize>(text.size()),
        static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE), 0644,
        &failure);
  }
  if (!written) {
    const GErrorPtr error(failure);
    throw std::runtime_error(Failure(path, *error));
  }
}
