// The survey double: a bundle executable that stands in for the usage-survey bundle in tests. It
// answers as the test scripts it and keeps what it was given; the test reaches the script and the
// record through the same executable, loaded once more by path.
#include <cstdint>
#include <mutex>
#include <string>

namespace {

struct State {
    std::mutex lock;
    std::int32_t supported = 1;
    std::int32_t written = 1;
    std::int32_t askedSupported = 0;
    std::int32_t askedWrite = 0;
    std::string contents;
    std::string name;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

#define QL_SURVEY_EXPORT extern "C" __attribute__((visibility("default")))

QL_SURVEY_EXPORT std::int32_t isSupported(const void*) {
    std::lock_guard<std::mutex> guard(state().lock);
    ++state().askedSupported;
    return state().supported;
}

QL_SURVEY_EXPORT std::int32_t writeAppInfoWithContents(const char* contents, const char* name, const void*) {
    std::lock_guard<std::mutex> guard(state().lock);
    ++state().askedWrite;
    state().contents = contents ? contents : "";
    state().name = name ? name : "";
    return state().written;
}

// ---- for the test ----

QL_SURVEY_EXPORT void almSurveyScript(std::int32_t supported, std::int32_t written) {
    std::lock_guard<std::mutex> guard(state().lock);
    State& s = state();
    s.supported = supported;
    s.written = written;
    s.askedSupported = s.askedWrite = 0;
    s.contents.clear();
    s.name.clear();
}

// Calls of isSupported (which 0) or of writeAppInfoWithContents (1).
QL_SURVEY_EXPORT std::int32_t almSurveyCalls(std::int32_t which) {
    std::lock_guard<std::mutex> guard(state().lock);
    return which == 0 ? state().askedSupported : state().askedWrite;
}

// The last contents (which 0) or name (1) received; valid until the next call.
QL_SURVEY_EXPORT const char* almSurveyReceived(std::int32_t which) {
    std::lock_guard<std::mutex> guard(state().lock);
    return which == 0 ? state().contents.c_str() : state().name.c_str();
}
