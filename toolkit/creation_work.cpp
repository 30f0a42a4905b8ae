#include "toolkit/creation_work.h"

#include <system_error>

#include "imaging/quiet_thread.h"

CreationWork::~CreationWork() { Join(); }

void CreationWork::Add(TPicture& picture, TPicture::PendingData&& pending) {
  pictures_.emplace_back(&picture, std::move(pending));
}

void CreationWork::Start() {
  if (thread_.joinable() || done_) return;
  try {
    thread_ = imaging::StartQuietThread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread to be had: Finish does the same work on the GUI thread.
  }
}

void CreationWork::Run() noexcept {
  for (auto& [picture, pending] : pictures_) pending.Decode();
  done_ = true;
}

void CreationWork::Join() {
  if (thread_.joinable()) thread_.join();
}

void CreationWork::Finish() {
  Join();
  if (!done_) Run();
  auto pictures = std::move(pictures_);
  pictures_.clear();
  for (auto& [picture, pending] : pictures) picture->AdoptData(std::move(pending));
}

void CreationWork::Drop() {
  Join();
  pictures_.clear();
  done_ = true;
}
