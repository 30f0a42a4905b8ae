/*
 * Chooses between the picture's own size, the box and an aspect-keeping fit.
 */
#include "imaging/image_fill.h"

imaging::Size FillSize(int pw, int ph, int bw, int bh, FillRules rules) {
  if (pw <= 0 || ph <= 0) return {};
  const bool sticksOut = pw > bw || ph > bh;
  const bool scaled = rules.stretch || (rules.proportional && sticksOut);
  if (!scaled) return {pw, ph};
  if (!rules.proportional) return {bw, bh};
  long long w = bw;
  // Fits the width first: 4000 x 3000 in 1920 x 1080 gives height 1440, too tall, so height
  // becomes 1080 and width 1440.
  long long h = static_cast<long long>(ph) * bw / pw;
  if (h > bh) {
    h = bh;
    w = static_cast<long long>(pw) * bh / ph;
  }
  return {static_cast<int>(w), static_cast<int>(h)};
}
