// Every ui object is used on the main thread only. A call from another thread is a fault that
// would corrupt the view tree silently; it stops the program naming the call.
#pragma once

namespace ui {

// Stops with "ui: <call> called off the main thread" unless on the main thread (or no main
// thread is marked yet).
void requireMainThread(const char* call);

}  // namespace ui

#define QL_UI_MAIN_THREAD(call) ::ui::requireMainThread(call)
