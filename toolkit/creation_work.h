#pragma once
// The part of a window's creation that needs neither the display nor the
// GUI thread: decoding the pictures stored in its description. It runs on a
// thread of its own while the GUI thread goes on creating the window,
// through OnCreate and slide 1's decode, and is taken in before the
// controls settle their sizes. (The font library starts beside it on
// Pango's own thread: PrepareFontLibrary.)
//
// One owner, one rule: the window adds its stored pictures while its
// description loads, starts the work once, and takes it in (Finish) before
// anything reads those pictures. The thread touches only the pending
// decodes it was given; it takes no signals. Finish, Drop and the
// destructor join it.

#include <thread>
#include <utility>
#include <vector>

#include "imaging/picture.h"

class CreationWork {
 public:
  CreationWork() = default;
  ~CreationWork();
  CreationWork(const CreationWork&) = delete;
  CreationWork& operator=(const CreationWork&) = delete;

  // Before Start: `picture` gets the decode of `pending` when Finish runs.
  void Add(TPicture& picture, TPicture::PendingData&& pending);
  // Starts the thread; without one, Finish does the work.
  void Start();
  // Waits for the work and puts the pictures in, in the order they were
  // added; raises the first failed decode's error, and the pictures after
  // it stay as they were.
  void Finish();
  // Waits for the work and keeps none of it (a creation that failed).
  void Drop();

 private:
  void Run() noexcept;
  void Join();

  std::vector<std::pair<TPicture*, TPicture::PendingData>> pictures_;
  std::thread thread_;
  bool done_ = false;
};
