// Separable resampling: a table of weights per axis, applied to rows, then to columns.
#include "runtime/paint/Resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace runtime {
namespace {

struct Tap {
  int source;
  float weight;
};

// For each target pixel of an axis, the source pixels it takes and their weights (summing to 1).
std::vector<std::vector<Tap>> Weights(int from, int to) {
  std::vector<std::vector<Tap>> weights(static_cast<std::size_t>(to));
  const double ratio = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    std::vector<Tap>& taps = weights[static_cast<std::size_t>(i)];
    if (to < from) {
      // Box: the target pixel covers [i * ratio, (i + 1) * ratio) of the source.
      const double begin = i * ratio;
      const double end = (i + 1) * ratio;
      for (int s = static_cast<int>(std::floor(begin)); s < std::min<double>(from, std::ceil(end)); ++s) {
        const double covered = std::min<double>(end, s + 1) - std::max<double>(begin, s);
        if (covered > 0) taps.push_back({s, static_cast<float>(covered / ratio)});
      }
    } else {
      // Bilinear between the centres on either side of the target's centre.
      const double centre = std::clamp((i + 0.5) * ratio - 0.5, 0.0, static_cast<double>(from - 1));
      const int left = static_cast<int>(std::floor(centre));
      const int right = std::min(left + 1, from - 1);
      const auto fraction = static_cast<float>(centre - left);
      taps.push_back({left, 1.0F - fraction});
      if (right != left && fraction > 0) taps.push_back({right, fraction});
    }
  }
  return weights;
}

struct Premultiplied {
  float r = 0, g = 0, b = 0, a = 0;
};

// To the nearest byte, halves up.
std::uint8_t ToByte(float value) {
  if (!(value > 0)) return 0;
  if (value >= 255) return 255;
  return static_cast<std::uint8_t>(value + 0.5F);
}

}  // namespace

std::optional<Bitmap> Resample(const Bitmap& source, Size size) {
  if (source.IsEmpty() || size.width <= 0 || size.height <= 0) return std::nullopt;
  std::optional<Bitmap> target = Bitmap::Allocate(size.width, size.height, {0, 0, 0, 0}, kMaxResampledBytes);
  if (!target) return std::nullopt;
  if (size == source.GetSize()) {
    *target = source;
    return target;
  }
  const auto columns = Weights(source.Width(), size.width);
  const auto rows = Weights(source.Height(), size.height);
  // Rows first: every source row resized to the target's width, premultiplied.
  std::vector<Premultiplied> across;
  try {
    across.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(source.Height()));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  for (int y = 0; y < source.Height(); ++y) {
    for (int x = 0; x < size.width; ++x) {
      Premultiplied sum;
      for (const Tap& tap : columns[static_cast<std::size_t>(x)]) {
        const Rgba p = source.At(tap.source, y);
        const float alpha = p.a / 255.0F * tap.weight;
        sum.r += p.r * alpha;
        sum.g += p.g * alpha;
        sum.b += p.b * alpha;
        sum.a += p.a * tap.weight;
      }
      across[static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width) + static_cast<std::size_t>(x)] = sum;
    }
  }
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      Premultiplied sum;
      for (const Tap& tap : rows[static_cast<std::size_t>(y)]) {
        const Premultiplied& p = across[static_cast<std::size_t>(tap.source) * static_cast<std::size_t>(size.width) +
                                        static_cast<std::size_t>(x)];
        sum.r += p.r * tap.weight;
        sum.g += p.g * tap.weight;
        sum.b += p.b * tap.weight;
        sum.a += p.a * tap.weight;
      }
      Rgba& out = target->At(x, y);
      out.a = ToByte(sum.a);
      if (out.a == 0) continue;
      const float alpha = sum.a / 255.0F;
      out = {ToByte(sum.r / alpha), ToByte(sum.g / alpha), ToByte(sum.b / alpha), out.a};
    }
  }
  return target;
}

}  // namespace runtime
