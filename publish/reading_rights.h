#pragma once
// Root reads a source folder with the rights of the user the slides will
// belong to: what that user could not read himself (another user's files,
// a hard link to a file closed to him, a folder reached through a link he
// planted) stays closed to the publish too.

#include <sys/types.h>

#include <optional>
#include <vector>

namespace publish {

struct ReadingRights {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;
};

// The rights of this user (his passwd groups), or nullopt when the caller
// reads with its own rights: it is not root, or the user is root.
std::optional<ReadingRights> RightsToReadAs(uid_t owner);

// While it lives, the file system sees the process as that user (its file
// system ids and groups); root's own rights come back when it goes.
class ActingAs {
 public:
  explicit ActingAs(const std::optional<ReadingRights>& rights);
  ~ActingAs();
  ActingAs(const ActingAs&) = delete;
  ActingAs& operator=(const ActingAs&) = delete;

 private:
  void Restore();

  bool switched_ = false;
  std::vector<gid_t> savedGroups_;
};

}  // namespace publish
