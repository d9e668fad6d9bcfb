// zrnp-sim: simulated network scanners for tests that start the suite's programs.
//
//   zrnp-sim --control DIR [--port N] --scanner ITEMS [--scanner ITEMS ...] [--fault IP=FAULT ...]
//
// ITEMS: comma-separated items ip=A.B.C.D, mac=XX.XX.XX.XX.XX.XX, model=NAME, soj=TEXT,
// version=N, attribute=N, stamp=N. When ready it writes DIR/port (the shared port) and listens
// on the stream socket DIR/control for one command per connection: "event IP [STATUS [HEX]]",
// "fault IP FAULT", "clear", "move IP NEWIP", "log", "quit"; it answers "ok", "error: ..." or the
// log, one request per line. Exit code 77: an address could not be bound (tests skip).
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/zrnp/zrnp_sim.h"

namespace {

constexpr int kExitBindRefused = 77;

// Takes six dot-separated hex groups, so "00.1b.02.03.04.05" gives mac[1] = 0x1B. A group above
// 0xFF is refused; the groups before it are already stored by then, so the result counts only on
// true.
bool parseMac(const std::string& text, std::uint8_t mac[6]) {
    unsigned v[6];
    if (std::sscanf(text.c_str(), "%x.%x.%x.%x.%x.%x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6) return false;
    for (int i = 0; i < 6; ++i) {
        if (v[i] > 0xFF) return false;
        mac[i] = static_cast<std::uint8_t>(v[i]);
    }
    return true;
}

// Items may come in any order and a repeated key overwrites the earlier one. On false the scanner
// may be half filled, and main exits without using it.
bool parseScanner(const std::string& text, zrnp_sim::Scanner& scanner, std::string& error) {
    std::string model = "SIM-NET1";
    std::string soj = "ZRNPe";
    std::stringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        // The split is at the first '=', so a value may itself contain '='; a comma always ends
        // the item.
        const std::size_t eq = item.find('=');
        if (eq == std::string::npos) {
            error = "scanner item \"" + item + "\" has no '='";
            return false;
        }
        const std::string key = item.substr(0, eq);
        const std::string value = item.substr(eq + 1);
        if (key == "ip") {
            scanner.address = value;
        } else if (key == "mac") {
            if (!parseMac(value, scanner.mac)) {
                error = "bad mac \"" + value + "\"";
                return false;
            }
        } else if (key == "model") {
            model = value;
        } else if (key == "soj") {
            soj = value;
        } else if (key == "version") {
            // Base 0 reads both notations: "0x0100" and "256" give the same version.
            scanner.version = static_cast<std::uint16_t>(std::strtoul(value.c_str(), nullptr, 0));
        } else if (key == "attribute") {
            scanner.attribute = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 0));
        } else if (key == "stamp") {
            scanner.stamp = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 0));
        } else {
            error = "unknown scanner item \"" + key + "\"";
            return false;
        }
    }
    if (scanner.address.empty()) {
        error = "scanner \"" + text + "\" has no ip";
        return false;
    }
    // Built after the loop because it needs both model and soj, which may arrive in either order
    // or keep their defaults.
    scanner.deviceId = zrnp_sim::deviceIdFor(model, soj);
    return true;
}

// Needs exactly 72 digits, two for each of the 36 bytes. A bad digit is noticed after its byte is
// stored, so the output counts only on true.
bool parseHex(const std::string& text, std::uint8_t out[zrnp_sim::kInterruptDataBytes]) {
    if (text.size() != 2 * zrnp_sim::kInterruptDataBytes) return false;
    for (std::size_t i = 0; i < zrnp_sim::kInterruptDataBytes; ++i) {
        char pair[3] = {text[2 * i], text[2 * i + 1], 0};
        char* end = nullptr;
        out[i] = static_cast<std::uint8_t>(std::strtoul(pair, &end, 16));
        // The end pointer stops at the first character that is not a hex digit: for "1g" it points
        // at 'g', not at the terminating zero.
        if (*end) return false;
    }
    return true;
}

std::string command(zrnp_sim::Responder& responder, const std::string& line, bool& quit) {
    std::stringstream words(line);
    std::string verb, a, b, c;
    words >> verb >> a >> b >> c;
    std::string error;
    if (verb == "quit") {
        quit = true;
        return "ok\n";
    }
    if (verb == "log") {
        std::string out;
        // The log has no closing "ok": an empty log gives an empty answer, and the client finds
        // the end when serve closes the connection.
        for (const auto& entry : responder.log()) out += entry.describe() + "\n";
        return out;
    }
    if (verb == "clear") {
        responder.clearFaults();
        return "ok\n";
    }
    if (verb == "fault") {
        const auto fault = zrnp_sim::parseFault(b, &error);
        // Both calls share the error text: parseFault sets it for a bad text, addFault for a
        // refused scanner or spoof address.
        if (fault && responder.addFault(a, *fault, &error)) return "ok\n";
        return "error: " + error + "\n";
    }
    if (verb == "move") return responder.move(a, b, &error) ? "ok\n" : "error: " + error + "\n";
    if (verb == "event") {
        std::uint8_t data[zrnp_sim::kInterruptDataBytes] = {};
        const auto status = static_cast<std::uint16_t>(b.empty() ? 0 : std::strtoul(b.c_str(), nullptr, 0));
        if (!c.empty() && !parseHex(c, data)) return "error: the event data is 36 bytes of hex\n";
        return responder.raiseEvent(a, data, status) ? "ok\n" : "error: no scanner at " + a + "\n";
    }
    return "error: unknown command \"" + verb + "\"\n";
}

int listenOn(const std::string& path) {
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    // The path must be shorter than sun_path because its terminating zero has to fit too.
    if (listener < 0 || path.size() >= sizeof at.sun_path) {
        std::fprintf(stderr, "zrnp-sim: cannot make the control socket %s\n", path.c_str());
        return -1;
    }
    std::memcpy(at.sun_path, path.c_str(), path.size() + 1);
    ::unlink(path.c_str());
    // Binding fails when the path already exists, hence the unlink before it, which removes a
    // socket file left by an earlier run.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(listener, 4) != 0) {
        std::fprintf(stderr, "zrnp-sim: cannot listen on %s: %s\n", path.c_str(), std::strerror(errno));
        ::close(listener);
        return -1;
    }
    return listener;
}

// Serves one connection at a time, so commands never overlap. After "quit" the loop still writes
// the answer and closes the client before its condition ends it; only then are the listener and
// its file removed.
int serve(zrnp_sim::Responder& responder, int listener, const std::string& path) {
    for (bool quit = false; !quit;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        // The line ends at a newline or when the client stops sending, so a last line without a
        // newline is run as well.
        std::string line;
        char c;
        while (::read(client, &c, 1) == 1 && c != '\n') line += c;
        const std::string answer = command(responder, line, quit);
        [[maybe_unused]] const ssize_t n = ::write(client, answer.data(), answer.size());
        ::close(client);
    }
    ::close(listener);
    ::unlink(path.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A control client may hang up before reading its answer; with the signal ignored the write
    // just fails instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::string control;
    unsigned long port = 0;
    std::vector<zrnp_sim::Scanner> scanners;
    std::vector<std::pair<std::string, zrnp_sim::Fault>> faults;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last without its value matches no branch below and ends in the usage
        // message.
        const bool hasValue = i + 1 < argc;
        std::string error;
        if (arg == "--control" && hasValue) {
            control = argv[++i];
        } else if (arg == "--port" && hasValue) {
            port = std::strtoul(argv[++i], nullptr, 0);
        } else if (arg == "--scanner" && hasValue) {
            zrnp_sim::Scanner scanner;
            if (!parseScanner(argv[++i], scanner, error)) {
                std::fprintf(stderr, "zrnp-sim: %s\n", error.c_str());
                return 2;
            }
            scanners.push_back(scanner);
        } else if (arg == "--fault" && hasValue) {
            const std::string text = argv[++i];
            const std::size_t eq = text.find('=');
            const auto fault =
                eq == std::string::npos ? std::nullopt : zrnp_sim::parseFault(text.substr(eq + 1), &error);
            if (!fault) {
                std::fprintf(stderr, "zrnp-sim: bad --fault \"%s\" %s\n", text.c_str(), error.c_str());
                return 2;
            }
            faults.emplace_back(text.substr(0, eq), *fault);
        } else {
            std::fprintf(stderr, "usage: zrnp-sim --control DIR [--port N] --scanner ip=A.B.C.D,mac=..,model=.. ...\n");
            return 2;
        }
    }
    // The port is checked while still an unsigned long: cast first, 65536 would become 0 and
    // silently ask for a free port.
    if (control.empty() || scanners.empty() || port > 65535) {
        std::fprintf(stderr, "zrnp-sim: needs --control DIR and at least one --scanner\n");
        return 2;
    }
    std::string error;
    auto responder = zrnp_sim::Responder::start(scanners, static_cast<std::uint16_t>(port), &error);
    if (!responder) {
        std::fprintf(stderr, "zrnp-sim: %s\n", error.c_str());
        // Every failure of start ends here, so tests that skip on this code skip for each of its
        // reasons.
        return kExitBindRefused;
    }
    // Faults need running scanners to attach to, and they go in before the port file appears, so a
    // test that waits for that file finds them active.
    for (const auto& [address, fault] : faults)
        if (!responder->addFault(address, fault, &error)) {
            std::fprintf(stderr, "zrnp-sim: %s\n", error.c_str());
            return 2;
        }
    // The control socket listens before the port file exists, so whoever sees the file can connect
    // at once.
    const std::string path = control + "/control";
    const int listener = listenOn(path);
    if (listener < 0) return 1;
    // The port file is written last, whole, under another name first: its presence means ready.
    const std::string portFile = control + "/port";
    {
        // The inner block closes the stream, which flushes it, before the rename; without it the
        // file could appear under its final name still empty.
        std::ofstream out(portFile + ".new");
        out << responder->port() << "\n";
    }
    std::rename((portFile + ".new").c_str(), portFile.c_str());
    return serve(*responder, listener, path);
}
