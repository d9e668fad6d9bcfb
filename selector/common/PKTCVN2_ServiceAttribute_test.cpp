#include "selector/common/PKTCVN2_ServiceAttribute.h"

#include <gtest/gtest.h>

#include "selector/common/zrnp_packet.h"
#include "selector/testing/zrnp_test_support.h"

namespace {

TEST(ServiceAttribute, OnlyAnAnsweredAttributeWithoutBit31MeansNoPushScan) {
    struct Row {
        const char* name;
        std::uint32_t attribute;
        bool silent;
        std::int32_t code;
        std::uint8_t noPush;
    };
    const Row rows[] = {
        {"attribute 0", 0, false, 0, 1},
        {"bit 31", 0x80000000u, false, 0, 0},
        {"bit 31 and others", 0x80000005u, false, 0, 0},
        {"other bits only", 0x00000005u, false, 0, 1},
        {"silence", 0, true, -1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto scanner = zrnp_testing::scanner("127.0.0.61", 1);
        scanner.attribute = row.attribute;
        std::string why;
        auto responder = zrnp_testing::startResponder({scanner}, why);
        if (!responder) GTEST_SKIP() << why;
        if (row.silent) {
            zrnp_sim::Fault fault;
            fault.kind = zrnp_sim::FaultKind::Silence;
            fault.count = zrnp_sim::kAlways;
            responder->addFault("127.0.0.61", fault);
        }
        zrnp_testing::ScopedTransport transport(responder->port(), 0.02);
        zrnp_testing::ClientSocket socket;
        std::uint8_t noPush = 0xAA;
        PKTCVN2_ServiceAttribute service;
        EXPECT_EQ(service.isNoNWPushScanDevice(socket.fd(), "127.0.0.61", &noPush), row.code);
        EXPECT_EQ(noPush, row.noPush);
    }
}

}  // namespace
