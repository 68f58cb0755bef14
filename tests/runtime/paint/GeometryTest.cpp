// Rectangle arithmetic at the ends of the int range: saturated answers, never an overflow.
#include <gtest/gtest.h>

#include <climits>

#include "runtime/paint/Geometry.h"

namespace runtime {
namespace {

constexpr Rect kWhole{INT_MIN, INT_MIN, INT_MAX, INT_MAX};  // INT_MIN .. -2
// Its left edge is INT_MAX − 10 and its true right edge about 2 × INT_MAX − 10, far past what an
// int holds.
constexpr Rect kFarRight{INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX};

TEST(GeometryTest, EdgesSaturateAtTheIntRange) {
  struct Case {
    const char* what;
    Rect rect;
    int right;
    int bottom;
  };
  // Right() and Bottom() clamp the true edge into the int range: INT_MAX − 10 + INT_MAX saturates
  // to INT_MAX, INT_MIN + INT_MAX is exactly −1, and INT_MIN − 5 saturates to INT_MIN.
  const Case cases[] = {
      {"ordinary", {10, 20, 30, 40}, 40, 60},
      {"from INT_MIN", kWhole, -1, -1},
      {"past INT_MAX", kFarRight, INT_MAX, INT_MAX},
      {"negative size at INT_MIN", {INT_MIN, INT_MIN, -5, INT_MIN}, INT_MIN, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.rect.Right(), c.right);
    EXPECT_EQ(c.rect.Bottom(), c.bottom);
  }
}

TEST(GeometryTest, ContainsComparesTheTrueEdges) {
  // Contains must use the unclamped edge: with Right() saturated to INT_MAX and the right edge
  // excluded, INT_MAX would fall outside.
  EXPECT_TRUE(kFarRight.Contains({INT_MAX, INT_MAX})) << "the edge lies beyond INT_MAX";
  EXPECT_FALSE(kFarRight.Contains({INT_MAX - 11, INT_MAX}));
  EXPECT_TRUE(kWhole.Contains({INT_MIN, -2}));
  EXPECT_FALSE(kWhole.Contains({-1, -2})) << "half-open: the right edge is outside";
  EXPECT_FALSE(kWhole.Contains({0, 0}));
  EXPECT_FALSE((Rect{INT_MAX, 0, INT_MIN, 10}).Contains({INT_MAX, 5})) << "a negative width covers nothing";
}

TEST(GeometryTest, IntersectionUnionAndTranslationAtTheEnds) {
  struct Case {
    const char* what;
    Rect got;
    Rect expected;
  };
  const Rect screen{0, 0, 1920, 1080};
  // An empty intersection equals the default Rect; a rectangle from −1000 with width INT_MAX ends
  // at INT_MAX − 1000, so clipping leaves exactly the screen; translation saturates the corner but
  // keeps the size.
  const Case cases[] = {
      {"far right meets the screen", kFarRight.Intersected(screen), {}},
      {"whole negative range meets the screen", kWhole.Intersected(screen), {}},
      {"a huge rectangle clipped to the screen", (Rect{-1000, -1000, INT_MAX, INT_MAX}).Intersected(screen), screen},
      {"far right with itself", kFarRight.Intersected(kFarRight), {INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX}},
      {"both ends united", kWhole.United(kFarRight), {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
      {"translated past INT_MAX", kFarRight.Translated(100, 100), {INT_MAX, INT_MAX, INT_MAX, INT_MAX}},
      {"translated past INT_MIN", kWhole.Translated(INT_MIN, -1), {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
      {"translated back", (Rect{5, 6, 7, 8}).Translated(-5, -6), {0, 0, 7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.expected);
  }
}

TEST(GeometryTest, CentresOfExtremeRectangles) {
  // A centre is x + width / 2, clamped: INT_MAX − 10 + INT_MAX / 2 saturates, while INT_MIN +
  // INT_MAX / 2 fits.
  EXPECT_EQ(kFarRight.Centre(), (Point{INT_MAX, INT_MAX}));
  EXPECT_EQ(kWhole.Centre(), (Point{INT_MIN + INT_MAX / 2, INT_MIN + INT_MAX / 2}));
  EXPECT_EQ(kFarRight.CentredCorner({INT_MIN, INT_MIN}), (Point{INT_MAX, INT_MAX}));
  EXPECT_EQ((Rect{INT_MIN, 0, 0, 0}).CentredCorner({INT_MAX, 0}), (Point{INT_MIN, 0}));
  // The corner that centres a box of the given size: 0 + (100 − 20) / 2 = 40 and 0 + (50 − 10) / 2
  // = 20; the extreme sizes above saturate.
  EXPECT_EQ((Rect{0, 0, 100, 50}).CentredCorner({20, 10}), (Point{40, 20}));
}

}  // namespace
}  // namespace runtime
