// Paints rectangles, bitmaps and text into a Bitmap, translated and clipped.
#include "runtime/paint/Painter.h"

#include <algorithm>

#include "runtime/paint/Blend.h"

namespace runtime {

Painter::Painter(Bitmap& target) : target_(&target), origin_{0, 0}, clip_(target.Bounds()) {}

Painter Painter::Within(Rect area) const {
  // The origin moves by the area's corner and the clip becomes the area in target coordinates cut
  // to this painter's clip, so a child can never paint beyond its parent; an area outside the clip
  // leaves an empty clip, and every paint through the child then does nothing.
  return Painter(*target_, {origin_.x + area.x, origin_.y + area.y}, ToTarget(area).Intersected(clip_));
}

// The clip is kept in target coordinates and only shifted back here: with origin 10,20 and clip
// {10,20,50,30} this gives {0,0,50,30}.
Rect Painter::Clip() const { return clip_.Translated(-origin_.x, -origin_.y); }

void Painter::BlendPixel(int x, int y, Rgba color) {
  Rgba& pixel = target_->At(x, y);
  pixel = BlendOver(pixel, color);
}

void Painter::FillTargetRect(Rect rect, Rgba color) {
  const Rect area = rect.Intersected(clip_);
  // A colour with alpha 0 would leave every pixel as it is, so nothing is walked.
  if (area.IsEmpty() || color.a == 0) return;
  for (int y = area.Top(); y < area.Bottom(); ++y) {
    // An opaque colour replaces the pixel outright, so the clipped run of the row is filled
    // directly instead of blending pixel by pixel.
    if (color.a == 255) {
      std::ranges::fill(target_->Row(y).subspan(static_cast<std::size_t>(area.x), static_cast<std::size_t>(area.width)),
                        color);
      continue;
    }
    for (int x = area.Left(); x < area.Right(); ++x) BlendPixel(x, y, color);
  }
}

void Painter::FillRect(Rect rect, Rgba color) { FillTargetRect(ToTarget(rect), color); }

void Painter::DrawRectOutline(Rect rect, Rgba color) {
  if (rect.IsEmpty()) return;
  const Rect r = ToTarget(rect);
  // Each pixel once, so that a translucent colour is not doubled at the corners.
  FillTargetRect({r.x, r.y, r.width, 1}, color);
  // The second row is skipped for a rectangle one row high, and the sides start one row down with
  // height - 2 rows, so no pixel is painted twice; a height of 1 or 2 leaves the sides empty.
  if (r.height > 1) FillTargetRect({r.x, r.Bottom() - 1, r.width, 1}, color);
  FillTargetRect({r.x, r.y + 1, 1, r.height - 2}, color);
  if (r.width > 1) FillTargetRect({r.Right() - 1, r.y + 1, 1, r.height - 2}, color);
}

void Painter::DrawFocusRect(Rect rect) {
  if (rect.IsEmpty()) return;
  const Rect r = ToTarget(rect);
  // Every other pixel along the edges, counted from the corner; only the
  // stretches inside the clip are walked, however far the rectangle reaches.
  auto dot = [&](int x, int y) {
    // The parity is taken in 64 bits so that far coordinates cannot overflow: the corner is
    // dotted, its right and lower neighbours are not, the pixel diagonal to it is.
    if ((std::int64_t{x} - r.x + y - r.y) % 2 == 0) target_->At(x, y) = kWindowText;
  };
  const int left = std::max(r.Left(), clip_.Left());
  const int right = std::min(r.Right(), clip_.Right());
  auto row = [&](int y) {
    if (y < clip_.Top() || y >= clip_.Bottom()) return;
    for (int x = left; x < right; ++x) dot(x, y);
  };
  row(r.Top());
  if (r.height > 1) row(r.Bottom() - 1);
  const int top = std::max(r.Top() + 1, clip_.Top());
  // The bottom row is excluded here because row() has already drawn it.
  const int bottom = std::min(r.Bottom() - 1, clip_.Bottom());
  auto column = [&](int x) {
    if (x < clip_.Left() || x >= clip_.Right()) return;
    for (int y = top; y < bottom; ++y) dot(x, y);
  };
  column(r.Left());
  if (r.width > 1) column(r.Right() - 1);
}

void Painter::DrawBitmap(const Bitmap& image, Point top_left) {
  const Rect placed = ToTarget({top_left.x, top_left.y, image.Width(), image.Height()});
  const Rect area = placed.Intersected(clip_);
  for (int y = area.Top(); y < area.Bottom(); ++y) {
    for (int x = area.Left(); x < area.Right(); ++x) {
      // placed keeps the image's unclipped corner, so x - placed.x indexes the image even when the
      // clip cuts off its left or top.
      BlendPixel(x, y, image.At(x - placed.x, y - placed.y));
    }
  }
}

void Painter::DrawText(const Font& font, Point top_left, std::string_view text, Rgba color,
                       const TextSpacing* spacing) {
  const Point start{origin_.x + top_left.x, origin_.y + top_left.y};
  const int baseline = start.y + font.Ascent();
  int pen = start.x;
  int logical_pen = 0;
  for (char c : text) {
    // With spacing the pen is recomputed from the scaled logical pen for every character, which
    // replaces the device advance added below, so scaling errors do not build up along the line.
    if (spacing) pen = start.x + spacing->scale.Edge(logical_pen);
    const Glyph& glyph = font.GlyphFor(static_cast<unsigned char>(c));
    const Rect placed{pen + glyph.left, baseline - glyph.top, glyph.width, glyph.height};
    const Rect area = placed.Intersected(clip_);
    for (int y = area.Top(); y < area.Bottom(); ++y) {
      const std::size_t row = static_cast<std::size_t>(y - placed.y) * static_cast<std::size_t>(glyph.width);
      for (int x = area.Left(); x < area.Right(); ++x) {
        const std::uint8_t coverage = glyph.coverage[row + static_cast<std::size_t>(x - placed.x)];
        // Zero coverage is skipped because it would change nothing.
        if (coverage != 0) BlendPixel(x, y, WithCoverage(color, coverage));
      }
    }
    pen += glyph.advance;
    if (spacing) logical_pen += spacing->font.Advance(static_cast<unsigned char>(c));
  }
  // With spacing the strokes span the scaled logical width, as TextSpacing::Width gives it;
  // otherwise they span the sum of the glyphs' own advances.
  const int width = spacing ? spacing->scale.Edge(logical_pen) : pen - start.x;
  if (font.Request().underline) {
    const Stroke stroke = font.Underline();
    // start is already in target coordinates, so the stroke goes to FillTargetRect rather than
    // FillRect, which would add the origin a second time.
    FillTargetRect({start.x, baseline + stroke.offset, width, stroke.thickness}, color);
  }
  if (font.Request().strikeout) {
    const Stroke stroke = font.Strikeout();
    FillTargetRect({start.x, baseline + stroke.offset, width, stroke.thickness}, color);
  }
}

}  // namespace runtime
