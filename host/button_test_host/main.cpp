// button_test_host: loads the button plug-in, starts it for one USB location and prints each
// event it reports; "stop" on standard input (or its end) stops it.
//
//   button_test_host [--bundle PATH] [--port LOCATION]
//
// LOCATION is decimal or 0x hexadecimal; by default the simulated scanner's (QL_SIM).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "host/button_test_host/button_host.h"

#ifndef QL_BUTTON_BUNDLE
#define QL_BUTTON_BUNDLE "button_plugin.plugin"
#endif

namespace {

constexpr std::uint32_t kSimulatedLocation = 0xFA100000u;

int usage() {
    std::fprintf(stderr, "usage: button_test_host [--bundle PATH] [--port LOCATION]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string bundle = QL_BUTTON_BUNDLE;
    std::uint32_t location = kSimulatedLocation;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--bundle" && i + 1 < argc) {
            bundle = argv[++i];
        } else if (a == "--port" && i + 1 < argc) {
            const char* text = argv[++i];
            char* end = nullptr;
            errno = 0;
            const unsigned long long v = std::strtoull(text, &end, 0);
            if (errno != 0 || !end || *end != '\0' || text[0] == '-' || v > 0xFFFFFFFFull) return usage();
            location = static_cast<std::uint32_t>(v);
        } else {
            return usage();
        }
    }
    ButtonHost host;
    std::string error;
    if (!host.load(bundle, &error)) {
        std::fprintf(stderr, "button_test_host: %s\n", error.c_str());
        return 1;
    }
    const std::int32_t started = host.start(static_cast<std::int32_t>(location), stdout);
    std::printf("start %d\n", started);
    std::fflush(stdout);
    if (started != 0) return 1;
    for (std::string line; std::getline(std::cin, line);)
        if (line == "stop") break;
    std::printf("stop %d\n", host.stop());
    return 0;
}
