// Tests of keysyms to the runtime's keys and of typed text in the code page.
#include "runtime/display/wayland/KeyMapping.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace runtime::wayland {
namespace {

TEST(KeyMappingTest, KeysymsTheDialogUses) {
  const struct {
    std::uint32_t keysym;
    Key key;
  } cases[] = {
      {XKB_KEY_Tab, Key::Tab},         {XKB_KEY_ISO_Left_Tab, Key::Tab}, {XKB_KEY_Return, Key::Enter},
      {XKB_KEY_KP_Enter, Key::Enter},  {XKB_KEY_Escape, Key::Escape},    {XKB_KEY_space, Key::Space},
      {XKB_KEY_KP_Space, Key::Space},  {XKB_KEY_Left, Key::Left},        {XKB_KEY_KP_Right, Key::Right},
      {XKB_KEY_Up, Key::Up},           {XKB_KEY_KP_Down, Key::Down},     {XKB_KEY_a, Key::Other},
      {XKB_KEY_Shift_L, Key::Other},   {XKB_KEY_NoSymbol, Key::Other},   {0xFFFFFFFF, Key::Other},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(KeyFromKeysym(each.keysym), each.key) << "keysym 0x" << std::hex << each.keysym;
  }
  EXPECT_TRUE(IsBackTab(XKB_KEY_ISO_Left_Tab));
  EXPECT_FALSE(IsBackTab(XKB_KEY_Tab));
}

TEST(KeyMappingTest, TextIsPutInTheCodePage) {
  const struct {
    std::string_view utf8;
    std::string expected;
  } cases[] = {
      {"a", "a"},
      {"\xC3\xA9", "\xE9"},          // é
      {"\xE2\x82\xAC", "\x80"},      // the euro sign is 0x80 in the code page
      {"\xE2\x98\x83", "?"},         // a snowman it lacks
      {"\xF0\x9F\x98\x80", "?"},     // beyond the basic plane
      {"\xC3", "?"},                 // cut short
      {"\xE2\x82", "?"},
      {"\xFF", "?"},                 // no lead byte
      {"\x80z", "?z"},               // a lone continuation byte, then text again
  };
  for (const auto& each : cases) EXPECT_EQ(TextInCodePage(each.utf8), each.expected);
}

}  // namespace
}  // namespace runtime::wayland
