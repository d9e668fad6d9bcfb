// The main screen's user-space scale factor, kept apart from the other system queries: the view
// toolkit sets it when it opens its display, and the system-questions plug-in reads it.
#pragma once

namespace sys {

// 1.0 while there is no main screen.
double mainScreenScaleFactor();
// 0 or less (or not a number) means no main screen again; sys::testing::resetAll does that too.
void setMainScreenScaleFactor(double factor);

}  // namespace sys
