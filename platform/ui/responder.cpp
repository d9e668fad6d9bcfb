/*
 * Gives the responder chain its default behaviour and lets events answer questions through the
 * shared application. A handler that a class leaves alone passes the event to nextResponder(), and
 * an event that reaches the end of the chain is dropped without notice. An override that neither
 * calls its base nor forwards the event ends its journey there.
 */
#include "platform/ui/responder.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "platform/ui/application.h"
#include "platform/ui/thread_check.h"
#include "platform/ui/window.h"

namespace ui {

// The call is virtual, so the walk is a recursion that ends at the first override that does not
// forward. The chain must not loop back on itself, or the recursion would not end.
void Responder::mouseDown(const Event& e) {
    if (Responder* n = nextResponder()) n->mouseDown(e);
}
void Responder::mouseDragged(const Event& e) {
    if (Responder* n = nextResponder()) n->mouseDragged(e);
}
void Responder::mouseUp(const Event& e) {
    if (Responder* n = nextResponder()) n->mouseUp(e);
}
void Responder::rightMouseDown(const Event& e) {
    if (Responder* n = nextResponder()) n->rightMouseDown(e);
}
void Responder::rightMouseUp(const Event& e) {
    if (Responder* n = nextResponder()) n->rightMouseUp(e);
}
void Responder::mouseMoved(const Event& e) {
    if (Responder* n = nextResponder()) n->mouseMoved(e);
}
void Responder::mouseEntered(const Event& e) {
    if (Responder* n = nextResponder()) n->mouseEntered(e);
}
void Responder::mouseExited(const Event& e) {
    if (Responder* n = nextResponder()) n->mouseExited(e);
}
void Responder::keyDown(const Event& e) {
    if (Responder* n = nextResponder()) n->keyDown(e);
}
void Responder::keyUp(const Event& e) {
    if (Responder* n = nextResponder()) n->keyUp(e);
}
void Responder::flagsChanged(const Event& e) {
    if (Responder* n = nextResponder()) n->flagsChanged(e);
}
void Responder::scrollWheel(const Event& e) {
    if (Responder* n = nextResponder()) n->scrollWheel(e);
}

// typeid on *this gives the dynamic type, so a ui::ScrollView reached through a Responder pointer
// answers "ScrollView". If demangling fails, the mangled name is used.
std::string Responder::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // __cxa_demangle allocates with malloc, hence free rather than delete; name already holds a
    // copy, and freeing null is harmless.
    std::free(demangled);
    // The toolkit's own classes show their AppKit names without the namespace.
    if (name.rfind("ui::", 0) == 0) name.erase(0, 4);
    return name;
}

Window* Event::window() const { return Application::sharedApplication().windowWithWindowNumber(raw_.windowNumber); }

Point Event::mouseLocation() { return Application::sharedApplication().input().pointer(); }

unsigned Event::currentModifierFlags() { return Application::sharedApplication().input().modifiers(); }

}  // namespace ui
