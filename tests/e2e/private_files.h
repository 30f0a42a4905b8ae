#pragma once
// The program's fixed paths, reachable only inside the test sandbox
// (scripts/sandbox). Each test enters a private view of its own, so tests
// running side by side never see each other's /etc/orvela_version or
// /opt/marvio; the view starts without either and ends with the test process.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace e2e {

class RgbImage;

inline constexpr const char* kVersionFile = "/etc/orvela_version";
inline constexpr const char* kDataDir = "/opt/marvio";
inline constexpr const char* kIntervalFile = "/opt/marvio/time.cfg";

// Throws with a clear message unless this process runs inside the sandbox.
void RequireSandbox();

// Unshares this process's mount namespace and mounts fresh overlays on /etc
// and /opt in it; afterwards neither fixed path exists. Call it from the
// test's main thread before starting anything (the test fixture does).
void EnterPrivateFiles();
bool InPrivateFiles();

// A private home directory for the programs a test starts (writable by
// anyone, as programs may run as another user).
std::string PrivateHome();

// Writes a file (creating its parent directories) with this content and mode.
// Paths under /etc and /opt are refused outside the private view.
void WriteFile(const std::string& path, std::string_view content, mode_t mode = 0644);
void WriteVersionFile(std::string_view content);
void WriteIntervalFile(std::string_view content);

// "/opt/marvio/N.jpg"
std::string SlidePath(int number);
// Writes slide N as a JPEG of this picture.
void WriteSlide(int number, const RgbImage& picture, int quality = 92);

// Removes a file, link or directory tree; absent is fine.
void RemovePath(const std::string& path);

}  // namespace e2e
