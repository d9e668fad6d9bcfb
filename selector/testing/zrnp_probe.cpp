// zrnp_probe IP: one discover, device id, version and service attribute request to a scanner,
// printed one line each. The port and time scale come from the transport setting
// (selector/README.md). Exit status 0 when every request was answered, 1 when one was not, 2 on
// bad arguments.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "selector/common/PKTCVN2_ZRNP_Transfer.h"

namespace {

std::string failure(std::int32_t result) { return result == -1 ? "no answer" : "error " + std::to_string(result); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zrnp_probe IP\n");
        return 2;
    }
    const char* ip = argv[1];
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd <= 0) {
        std::perror("zrnp_probe: socket");
        return 2;
    }
    PKTCVN2_ZRNP_Transfer transfer;
    bool answered = true;

    std::uint8_t mac[6];
    std::int32_t result = transfer.GetNICInfo_SA(fd, ip, mac);
    if (result == 0)
        std::printf("mac: %02x.%02x.%02x.%02x.%02x.%02x\n", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    else
        std::printf("mac: %s\n", failure(result).c_str());
    answered = answered && result == 0;

    char id[1024];
    result = transfer.GetDeviceID_SA(fd, ip, id, sizeof id);
    if (result == 0) {
        std::string model, soj;
        transfer.findTag_2_Key(id, kDeviceIdModelKey, kDeviceIdModelKey2, model);
        transfer.findTag(id, kDeviceIdServicesKey, soj);
        std::printf("device id: %s\nmodel: %s\nsoj: %s\n", id, model.c_str(), soj.c_str());
    } else {
        std::printf("device id: %s\n", failure(result).c_str());
    }
    answered = answered && result == 0;

    std::uint16_t version = 0;
    result = transfer.GetVersionInfo_SA(fd, ip, &version);
    if (result == 0)
        std::printf("version: 0x%04x\n", version);
    else
        std::printf("version: %s\n", failure(result).c_str());
    answered = answered && result == 0;

    std::uint32_t attribute = 0;
    result = transfer.GetServiceAttribute_SA(fd, ip, &attribute);
    if (result == 0)
        std::printf("attribute: 0x%08x\n", attribute);
    else
        std::printf("attribute: %s\n", failure(result).c_str());
    answered = answered && result == 0;

    ::close(fd);
    return answered ? 0 : 1;
}
