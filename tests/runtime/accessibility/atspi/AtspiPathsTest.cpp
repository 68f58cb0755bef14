// Object paths of the accessible objects, both ways, and AT-SPI2's state words.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "runtime/accessibility/atspi/AtspiConstants.h"
#include "runtime/accessibility/atspi/AtspiPaths.h"

namespace {

using runtime::atspi::ObjectRef;
using Kind = runtime::atspi::ObjectRef::Kind;

TEST(AtspiPathsTest, EveryObjectHasOnePathThatNamesItAgain) {
  // The default ObjectRef is the root, and the control numbers cover 0, negative numbers and both
  // ends of int.
  const ObjectRef objects[] = {{},
                               {Kind::Window, 1, 0},
                               {Kind::Window, 4294967295u, 0},
                               {Kind::Control, 3, 5},
                               {Kind::Control, 3, 0},
                               {Kind::Control, 3, -1},
                               {Kind::Control, 3, INT_MAX},
                               {Kind::Control, 3, INT_MIN}};
  for (const ObjectRef& object : objects) {
    const std::string path = runtime::atspi::PathOf(object);
    EXPECT_EQ(runtime::atspi::ParsePath(path), object) << path;
  }
  // The root has a fixed name.
  EXPECT_EQ(runtime::atspi::PathOf({}), "/org/a11y/atspi/accessible/root");
  // A window is written as "w" and its number; a negative control number takes "n" in place of the
  // minus sign, so control -7 of window 2 gives "w2cn7".
  EXPECT_EQ(runtime::atspi::PathOf({Kind::Control, 2, -7}), "/org/a11y/atspi/accessible/w2cn7");
}

TEST(AtspiPathsTest, AnyOtherPathNamesNothing) {
  // Each number has exactly one spelling: leading zeros, "n0" and values outside the range (window
  // 0, more than 32 bits, or past int) are refused.
  const char* paths[] = {"",
                         "/",
                         "/org/a11y/atspi/accessible",
                         "/org/a11y/atspi/accessible/",
                         "/org/a11y/atspi/accessible/w",
                         "/org/a11y/atspi/accessible/w0",          // no surface 0
                         "/org/a11y/atspi/accessible/w01",         // one spelling per number
                         "/org/a11y/atspi/accessible/w1c",
                         "/org/a11y/atspi/accessible/w1cn0",       // -0 is 0's second name
                         "/org/a11y/atspi/accessible/w1c2147483648",
                         "/org/a11y/atspi/accessible/w1cn2147483649",
                         "/org/a11y/atspi/accessible/w4294967296",
                         "/org/a11y/atspi/accessible/w1c-1",
                         "/org/a11y/atspi/accessible/w1c1x",
                         "/org/a11y/atspi/accessible/rootx",
                         "/org/a11y/atspi/null",
                         "/other/accessible/w1"};
  for (const char* path : paths) EXPECT_FALSE(runtime::atspi::ParsePath(path)) << path;
}

TEST(AtspiConstantsTest, StatesSplitIntoTwoWordsOfBits) {
  using runtime::AccessibleState;
  runtime::AccessibleStates states;
  states.Set(AccessibleState::Checked).Set(AccessibleState::Default).Set(AccessibleState::Enabled);
  // The result holds two 32-bit words: a state numbered n sets bit n % 32 of word n / 32, so
  // is-default (39) sets bit 7 of the second word.
  const auto words = runtime::atspi::StateWords(states);
  // checked 4, enabled 8, sensitive 24 in the low word; is-default 39 in the high one.
  EXPECT_EQ(words[0], (1u << 4) | (1u << 8) | (1u << 24));
  EXPECT_EQ(words[1], 1u << (39 - 32));
  // With the second argument true, the defunct bit (6) is set even though no state is.
  EXPECT_EQ(runtime::atspi::StateWords({}, true)[0], 1u << 6) << "defunct";
}

}  // namespace
