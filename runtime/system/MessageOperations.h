// The modal message box as the program calls it.
#pragma once

#include <string_view>

namespace runtime {

// Shows a modal message box over the current window and returns when the
// user has pressed OK (a click, Enter, or Space on it): 1. Escape and the
// title bar's close do nothing. While it is open the program's windows take
// no input and the loop body does not run; events posted meanwhile are
// delivered, in their order, once it is gone. An empty caption leaves the
// title bar empty; icon, buttons, default button and style are accepted for
// the caller's sake, and the box always has just its OK button. Returns 0
// when the display has gone.
int ShowMessage(std::string_view text, std::string_view caption = {}, std::string_view icon = {},
                int buttons = 0, int default_button = 0, int style = 0);

}  // namespace runtime
