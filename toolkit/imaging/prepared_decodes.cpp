/*
 * Decodes a batch of PNGs on one detached thread and hands each result to the first request for
 * it. Every picture gets a promise, which moves to the worker, and a future, which waits in the
 * pending list; the worker touches neither that list nor its mutex. Until a batch has started,
 * requests come back empty.
 */
#include "toolkit/imaging/prepared_decodes.h"

#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "toolkit/imaging/png_decoder.h"

namespace imaging {
namespace {

struct Prepared {
  std::span<const unsigned char> bytes;
  std::future<DecodedPicture> decode;
};

struct Preparations {
  std::mutex mutex;
  std::vector<Prepared> pending;
};

// Never destroyed: a process that ends early (no display) may end while
// the worker still runs.
Preparations* preparations = nullptr;

DecodedPicture DecodeAtOwnSize(std::span<const unsigned char> bytes) {
  return DecodePng(bytes, [](int width, int height) { return Size{width, height}; });
}

}  // namespace

void PrepareStoredPngs(std::vector<std::span<const unsigned char>> pictures) {
  if (preparations || pictures.empty()) return;
  auto* made = new Preparations;
  std::vector<std::promise<DecodedPicture>> promises(pictures.size());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // The future is taken here because the promises move into the thread below.
    made->pending.push_back({pictures[i], promises[i].get_future()});
  }
  try {
    std::thread([pictures = std::move(pictures), promises = std::move(promises)]() mutable {
      for (std::size_t i = 0; i < pictures.size(); ++i) {
        try {
          promises[i].set_value(DecodeAtOwnSize(pictures[i]));
        } catch (...) {
          // A failure is kept for whoever takes this picture, and the loop goes on to the next.
          promises[i].set_exception(std::current_exception());
        }
      }
    }).detach();
  } catch (const std::system_error&) {
    delete made;  // no second thread: each load decodes for itself
    return;
  }
  preparations = made;
}

std::optional<DecodedPicture> TakePreparedPng(std::span<const unsigned char> bytes) {
  if (!preparations) return std::nullopt;
  std::future<DecodedPicture> decode;
  {
    const std::lock_guard<std::mutex> lock(preparations->mutex);
    auto& pending = preparations->pending;
    for (auto it = pending.begin(); it != pending.end(); ++it) {
      // Matched by address and length, not content: an equal copy elsewhere in memory finds
      // nothing.
      if (it->bytes.data() == bytes.data() && it->bytes.size() == bytes.size()) {
        decode = std::move(it->decode);
        pending.erase(it);
        break;
      }
    }
  }
  if (!decode.valid()) return std::nullopt;
  // This may block until the worker is done, so it runs after the lock is released.
  return decode.get();
}

}  // namespace imaging
