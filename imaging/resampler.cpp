#include "imaging/resampler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "imaging/pixel_layout.h"

namespace imaging {
namespace {

// Fixed-point stages: a sum of bytes times weights (kOne) is reduced by
// kColumnShift to 8.8 bits, then weighted again and reduced to a byte; both
// stay within 32 bits.
constexpr int kColumnShift = FilterTaps::kShift - 8;
constexpr int kRowShift = FilterTaps::kShift + 8;

void AddTap(FilterTaps& taps, std::int64_t weight) { taps.weights.push_back(static_cast<std::uint16_t>(weight)); }

// Each target pixel averages the source area it covers: in units of
// 1/target of a source pixel, target pixel d spans [d*S, (d+1)*S) and source
// pixel s spans [s*D, (s+1)*D). The exact weights overlap * kOne / S are
// rounded down and the units left over go to the largest remainders, so the
// weights add up to kOne exactly and stay fair even when each is below one
// unit.
void AreaTaps(FilterTaps& taps, std::int64_t source, std::int64_t target) {
  std::vector<std::pair<std::int64_t, std::size_t>> remainders;
  for (std::int64_t d = 0; d < target; ++d) {
    std::int64_t low = d * source, high = (d + 1) * source;
    std::int64_t first = low / target, last = (high - 1) / target;
    const std::size_t from = taps.weights.size();
    taps.first.push_back(static_cast<int>(first));
    taps.offset.push_back(static_cast<int>(from));
    std::int64_t left = FilterTaps::kOne;
    remainders.clear();
    for (std::int64_t s = first; s <= last; ++s) {
      std::int64_t overlap = std::min(high, (s + 1) * target) - std::max(low, s * target);
      std::int64_t exact = overlap * FilterTaps::kOne;
      AddTap(taps, exact / source);
      left -= exact / source;
      remainders.push_back({exact % source, taps.weights.size() - 1});
    }
    std::partial_sort(remainders.begin(), remainders.begin() + left, remainders.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::int64_t i = 0; i < left; ++i) ++taps.weights[remainders[static_cast<std::size_t>(i)].second];
  }
}

// Each target pixel's centre, mapped into the source, interpolated between
// its two nearest source pixels; clamped at the edges.
void BilinearTaps(FilterTaps& taps, std::int64_t source, std::int64_t target) {
  const std::int64_t denominator = 2 * target;
  for (std::int64_t d = 0; d < target; ++d) {
    std::int64_t numerator = (2 * d + 1) * source - target;
    taps.offset.push_back(static_cast<int>(taps.weights.size()));
    std::int64_t left = numerator <= 0 ? 0 : numerator / denominator;
    std::int64_t fraction = numerator <= 0 ? 0 : numerator % denominator;
    std::int64_t right = (fraction * FilterTaps::kOne + target) / denominator;
    if (left >= source - 1) {
      left = source - 1;
      right = 0;
    }
    if (right == FilterTaps::kOne) {
      ++left;
      right = 0;
    }
    taps.first.push_back(static_cast<int>(left));
    AddTap(taps, FilterTaps::kOne - right);
    if (right != 0) AddTap(taps, right);
  }
}

// The most target rows whose taps include one same source row.
int MostOpenRows(const FilterTaps& rows, int sourceLength) {
  int targets = static_cast<int>(rows.first.size());
  int most = 1, opened = 0, closed = 0;
  for (int y = 0; y < sourceLength; ++y) {
    while (opened < targets && rows.first[opened] <= y) ++opened;
    while (closed < targets && rows.Last(closed) < y) ++closed;
    most = std::max(most, opened - closed);
  }
  return most;
}

// The loops below run over every sample of every slide. Where the compiler
// can, each gets a copy for wider vector units, chosen when the program
// starts; elsewhere the plain one serves, which the compiler vectorises for
// the processor's own units (SSE2, NEON). A test builds them without the
// copies (VITRANA_NO_VECTOR_CLONES) to show that both give the same pixels.
#if defined(__x86_64__) && defined(__has_attribute) && !defined(VITRANA_NO_VECTOR_CLONES)
#if __has_attribute(target_clones)
#define VITRANA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef VITRANA_VECTOR_CLONES
#define VITRANA_VECTOR_CLONES
#endif

VITRANA_VECTOR_CLONES
void WeighRow(std::uint32_t* __restrict sums, const std::uint8_t* __restrict row, std::size_t length,
              std::uint32_t weight) {
  for (std::size_t k = 0; k < length; ++k) sums[k] = row[k] * weight;
}

VITRANA_VECTOR_CLONES
void AddWeighedRow(std::uint32_t* __restrict sums, const std::uint8_t* __restrict row, std::size_t length,
                   std::uint32_t weight) {
  for (std::size_t k = 0; k < length; ++k) sums[k] += row[k] * weight;
}

VITRANA_VECTOR_CLONES
void NarrowRow(std::uint16_t* __restrict column, const std::uint32_t* __restrict sums, std::size_t length) {
  for (std::size_t k = 0; k < length; ++k) {
    column[k] = static_cast<std::uint16_t>((sums[k] + (1u << (kColumnShift - 1))) >> kColumnShift);
  }
}

// One target row from a narrowed row of red, green, blue samples; opaque.
VITRANA_VECTOR_CLONES
void FilterRgbColumns(std::uint8_t* __restrict out, const std::uint16_t* __restrict column, const FilterTaps& taps,
                      int width) {
  const int* first = taps.first.data();
  const int* offset = taps.offset.data();
  const std::uint16_t* weights = taps.weights.data();
  for (int x = 0; x < width; ++x, out += kBytesPerPixel) {
    const std::uint16_t* p = column + static_cast<std::size_t>(first[x]) * 3;
    std::uint32_t r = 1u << (kRowShift - 1), g = r, b = r;
    for (int t = offset[x]; t < offset[x + 1]; ++t, p += 3) {
      const std::uint32_t w = weights[t];
      r += p[0] * w;
      g += p[1] * w;
      b += p[2] * w;
    }
    PutPixel(out, static_cast<std::uint8_t>(r >> kRowShift), static_cast<std::uint8_t>(g >> kRowShift),
             static_cast<std::uint8_t>(b >> kRowShift), 255);
  }
}

// One target row from a narrowed row in the bitmap's layout.
VITRANA_VECTOR_CLONES
void FilterBitmapColumns(std::uint8_t* __restrict out, const std::uint16_t* __restrict column, const FilterTaps& taps,
                         int width) {
  const int* first = taps.first.data();
  const int* offset = taps.offset.data();
  const std::uint16_t* weights = taps.weights.data();
  for (int x = 0; x < width; ++x, out += kBytesPerPixel) {
    const std::uint16_t* p = column + static_cast<std::size_t>(first[x]) * kBytesPerPixel;
    std::uint32_t s0 = 1u << (kRowShift - 1), s1 = s0, s2 = s0, s3 = s0;
    for (int t = offset[x]; t < offset[x + 1]; ++t, p += kBytesPerPixel) {
      const std::uint32_t w = weights[t];
      s0 += p[0] * w;
      s1 += p[1] * w;
      s2 += p[2] * w;
      s3 += p[3] * w;
    }
    out[0] = static_cast<std::uint8_t>(s0 >> kRowShift);
    out[1] = static_cast<std::uint8_t>(s1 >> kRowShift);
    out[2] = static_cast<std::uint8_t>(s2 >> kRowShift);
    out[3] = static_cast<std::uint8_t>(s3 >> kRowShift);
  }
}

}  // namespace

FilterTaps FilterTaps::Make(int sourceLength, int targetLength) {
  FilterTaps taps;
  taps.first.reserve(targetLength);
  taps.offset.reserve(targetLength + 1);
  if (targetLength <= sourceLength) {
    AreaTaps(taps, sourceLength, targetLength);
  } else {
    BilinearTaps(taps, sourceLength, targetLength);
  }
  taps.offset.push_back(static_cast<int>(taps.weights.size()));
  return taps;
}

RowResampler::RowResampler(Size source, RowTarget& target, RowFormat format)
    : source_(source),
      target_(target),
      extent_(target.Extent()),
      direct_(source == extent_),
      channels_(direct_ || format == RowFormat::kBitmap ? kBytesPerPixel : 3),
      repeated_(static_cast<std::size_t>(std::max(extent_.width, 0)) * kBytesPerPixel) {
  if (direct_) return;
  columns_ = FilterTaps::Make(source.width, extent_.width);
  rows_ = FilterTaps::Make(source.height, extent_.height);
  slots_ = MostOpenRows(rows_, source.height);
  const std::size_t rowLength = RowLength();
  // Room for 4 bytes a pixel whatever the format: some decoders write
  // wider pixels and pack them in place.
  scratch_.resize(static_cast<std::size_t>(source.width) * kBytesPerPixel);
  sums_.resize(rowLength * static_cast<std::size_t>(slots_));
  column_.resize(rowLength);
}

std::size_t RowResampler::RowLength() const {
  return static_cast<std::size_t>(source_.width) * static_cast<std::size_t>(channels_);
}

std::uint8_t* RowResampler::NextRow() {
  if (direct_) return target_.Row(sourceRow_);
  return scratch_.data();
}

void RowResampler::RowDone() {
  if (direct_) {
    if (sourceRow_ >= source_.height) return;  // rows past the end change nothing
    target_.Finished(sourceRow_++);
  } else {
    TakeRow(scratch_.data());
  }
}

void RowResampler::TakeRow(const std::uint8_t* row) noexcept {
  if (sourceRow_ >= source_.height) return;
  Accumulate(row);
  ++sourceRow_;
}

void RowResampler::Accumulate(const std::uint8_t* row) {
  const int y = sourceRow_;
  const std::size_t length = RowLength();
  const int targets = extent_.height;
  for (int i = firstOpenRow_; i < targets && rows_.first[i] <= y; ++i) {
    const std::uint32_t weight = rows_.weights[rows_.offset[i] + (y - rows_.first[i])];
    std::uint32_t* sums = sums_.data() + static_cast<std::size_t>(i % slots_) * length;
    if (y == rows_.first[i]) {
      WeighRow(sums, row, length, weight);
    } else {
      AddWeighedRow(sums, row, length, weight);
    }
  }
  while (firstOpenRow_ < targets && rows_.Last(firstOpenRow_) == y) {
    FinishTargetRow(firstOpenRow_++);
  }
}

void RowResampler::RemainingRowsLikeThis() {
  if (sourceRow_ >= source_.height) return;
  if (!direct_) {
    TakeRowToEnd(scratch_.data());
    return;
  }
  FinishRepeatedRow(sourceRow_);
  for (int y = sourceRow_ + 1; y < extent_.height; ++y) RepeatRow(y);
  sourceRow_ = source_.height;
}

// Each open target row takes the repeated row with the weight of its taps
// from here on; a row whose taps all lie here is the same as the first such
// row.
void RowResampler::TakeRowToEnd(const std::uint8_t* row) noexcept {
  if (sourceRow_ >= source_.height) return;
  const int targets = extent_.height;
  const std::size_t length = RowLength();
  const int y0 = sourceRow_;
  bool whollyRepeated = false;
  for (int i = firstOpenRow_; i < targets; ++i) {
    const int first = rows_.first[i];
    if (first >= y0 && whollyRepeated) {
      RepeatRow(i);
      continue;
    }
    std::uint32_t weight = 0;
    for (int y = std::max(first, y0); y <= rows_.Last(i); ++y) weight += rows_.weights[rows_.offset[i] + (y - first)];
    std::uint32_t* sums = sums_.data() + static_cast<std::size_t>(i % slots_) * length;
    if (first >= y0) {
      WeighRow(sums, row, length, weight);
      FilterRow(i);
      FinishRepeatedRow(i);
      whollyRepeated = true;
    } else {
      AddWeighedRow(sums, row, length, weight);
      FinishTargetRow(i);
    }
  }
  firstOpenRow_ = targets;
  sourceRow_ = source_.height;
}

// Keeps the row's pixels for the rows like it, then lets it go.
void RowResampler::FinishRepeatedRow(int target) {
  std::memcpy(repeated_.data(), target_.Row(target), repeated_.size());
  target_.Finished(target);
}

void RowResampler::RepeatRow(int target) {
  std::memcpy(target_.Row(target), repeated_.data(), repeated_.size());
  target_.Finished(target);
}

void RowResampler::FinishTargetRow(int target) {
  FilterRow(target);
  target_.Finished(target);
}

void RowResampler::FilterRow(int target) {
  const std::size_t length = RowLength();
  NarrowRow(column_.data(), sums_.data() + static_cast<std::size_t>(target % slots_) * length, length);
  std::uint8_t* out = target_.Row(target);
  if (channels_ == 3) {
    FilterRgbColumns(out, column_.data(), columns_, extent_.width);
  } else {
    FilterBitmapColumns(out, column_.data(), columns_, extent_.width);
  }
}

Bitmap Resample(const Bitmap& source, Size size) {
  Bitmap target;
  if (source.Empty() || size.width <= 0 || size.height <= 0) return target;
  target.width = size.width;
  target.height = size.height;
  target.pixels.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  BitmapRows rows(target);
  RowResampler resampler({source.width, source.height}, rows, RowFormat::kBitmap);
  const std::size_t rowBytes = static_cast<std::size_t>(source.width) * kBytesPerPixel;
  for (int y = 0; y < source.height; ++y) {
    std::memcpy(resampler.NextRow(), source.pixels.data() + static_cast<std::size_t>(y) * source.width, rowBytes);
    resampler.RowDone();
  }
  return target;
}

}  // namespace imaging
