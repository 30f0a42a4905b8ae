#pragma once
// Gives tests that need GTK a display: the one in DISPLAY, or an Xvfb of
// their own for the life of the test program.

#include <gtest/gtest.h>

class VirtualDisplay : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

 private:
  int pid_ = 0;
};
