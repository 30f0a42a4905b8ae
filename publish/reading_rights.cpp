/*
 * Looks up a user's ids and groups, and lends them to the process for file access while an
 * ActingAs lives. Only the file system ids and the supplementary groups change; the effective ids
 * stay, and Restore relies on them to find the way back. On Linux the file system ids belong to
 * the calling thread, so the object must go on the thread that made it.
 */
#include "publish/reading_rights.h"

#include <grp.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "publish/publish_error.h"

namespace publish {
namespace {

std::vector<gid_t> GroupsOf(const passwd& user) {
  int count = 16;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  // When the room is too small, getgrouplist fails and leaves the needed number in count, so the
  // next try fits.
  while (getgrouplist(user.pw_name, user.pw_gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<std::size_t>(count));
  }
  groups.resize(static_cast<std::size_t>(count));
  return groups;
}

std::vector<gid_t> CurrentGroups() {
  const int count = getgroups(0, nullptr);
  if (count < 0) ThrowSystemError("cannot read the process's groups", errno);
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  if (getgroups(count, groups.data()) < 0) ThrowSystemError("cannot read the process's groups", errno);
  return groups;
}

// setfsuid and setfsgid tell no error; a second call reads the id back.
bool SetFileSystemIds(uid_t uid, gid_t gid) {
  setfsgid(gid);
  setfsuid(uid);
  // -1 is no valid id: the call changes nothing and returns the id in force.
  return static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))) == uid &&
         static_cast<gid_t>(setfsgid(static_cast<gid_t>(-1))) == gid;
}

}  // namespace

std::optional<ReadingRights> RightsToReadAs(uid_t owner) {
  if (geteuid() != 0 || owner == 0) return std::nullopt;
  const passwd* user = getpwuid(owner);
  // A uid without a passwd entry gets its own number as its group.
  if (user == nullptr) return ReadingRights{owner, static_cast<gid_t>(owner), {static_cast<gid_t>(owner)}};
  return ReadingRights{owner, user->pw_gid, GroupsOf(*user)};
}

ActingAs::ActingAs(const std::optional<ReadingRights>& rights) {
  if (!rights) return;
  savedGroups_ = CurrentGroups();
  if (setgroups(rights->groups.size(), rights->groups.data()) != 0) {
    ThrowSystemError("cannot take the groups of uid " + std::to_string(rights->uid), errno);
  }
  // Set once there is something to undo. A constructor that throws runs no destructor, hence the
  // Restore by hand below.
  switched_ = true;
  if (!SetFileSystemIds(rights->uid, rights->gid)) {
    Restore();
    throw PublishError("cannot read with the rights of uid " + std::to_string(rights->uid));
  }
}

ActingAs::~ActingAs() { Restore(); }

void ActingAs::Restore() {
  if (!switched_) return;
  // Cleared first, so that a second call does nothing.
  switched_ = false;
  // Without its own rights back nothing the process did next could be
  // trusted.
  if (!SetFileSystemIds(geteuid(), getegid()) || setgroups(savedGroups_.size(), savedGroups_.data()) != 0) {
    std::abort();
  }
}

}  // namespace publish
