/*
 * Table-driven checks of the printer list, its items and the worker thread list that discovery
 * runs on. The list tests build the items a, b and c anew for each row, place the cursor, run one
 * operation and compare the answer, the cursor and the remaining order. The item tests turn three
 * texts into a key and back, and check how raw bytes and overlong texts are stored. The thread
 * tests need a local responder that stays silent, so that workers are caught in the middle of an
 * exchange when their list is released.
 */
#include "selector/discovery/PKTCVN2_PrinterList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "selector/common/PKTCVN2_ZRNP_Transfer.h"
#include "selector/discovery/PKTCVN2_THREAD_LIST.h"
#include "selector/discovery/testing/discovery_test_support.h"
#include "selector/testing/zrnp_test_support.h"

namespace {

using namespace discovery_testing;

// A list of items named by their IP text, built from "a b c"; the cursor on `cursor` ("" none).
std::vector<std::string> ips(PKTCVN2_PrinterList& list) {
    // Reading the list moves its one cursor, so the current item is remembered first. With no
    // current item, the second walk matches nothing and runs off the end, which restores "no
    // cursor".
    std::vector<std::string> out;
    PKTCVN2_PrinterItem* keep = list.Get_Current();
    for (list.GoTop(); !list.NoData(); list.GoNext()) out.push_back(list.Get_Current()->Get_IP_Addr());
    // Put the cursor back where it was.
    for (list.GoTop(); !list.NoData() && list.Get_Current() != keep; list.GoNext()) {
    }
    return out;
}

// The MAC is derived from the name so that a probe for "a" can be rebuilt from the name alone; the
// probe in the table test must follow the same pattern or nothing matches.
void fill(PKTCVN2_PrinterList& list, const std::vector<std::string>& names) {
    for (const std::string& n : names) {
        PKTCVN2_PrinterItem* item = list.Add();
        item->Set_IP_Addr(n);
        item->Set_MAC_Addr("mac-" + n);
        item->Set_product("M");
        item->Make_ZRNP();
    }
}

// An unknown name leaves the list without a cursor, since the walk then passes the last item.
void cursorTo(PKTCVN2_PrinterList& list, const std::string& ip) {
    for (list.GoTop(); !list.NoData() && list.Get_Current()->Get_IP_Addr() != ip; list.GoNext()) {
    }
}

std::string cursorIp(const PKTCVN2_PrinterList& list) {
    return list.Get_Current() ? list.Get_Current()->Get_IP_Addr() : "";
}

struct ListCase {
    const char* what;
    std::string cursor;  // "" no cursor
    std::string op;      // "delete", "find <ip>", "findmac <ip>", "next"
    // The names left in the list, in order. The find and next rows expect all three, which shows
    // that those operations remove nothing.
    std::vector<std::string> after;
    std::string cursorAfter;
    std::string answer;  // the returned item's IP, "" none
};

TEST(PrinterList, DeleteFindAndCursorTable) {
    const std::vector<ListCase> cases = {
        {"delete the first: cursor to the new first", "a", "delete", {"b", "c"}, "b", "b"},
        {"delete a later one: cursor on the one before", "b", "delete", {"a", "c"}, "a", "a"},
        {"delete the last", "c", "delete", {"a", "b"}, "b", "b"},
        {"delete without cursor: nothing", "", "delete", {"a", "b", "c"}, "", ""},
        {"find leaves the cursor (found)", "a", "find c", {"a", "b", "c"}, "a", "c"},
        {"find leaves the cursor (not found)", "b", "find x", {"a", "b", "c"}, "b", ""},
        {"findmac leaves the cursor (found)", "c", "findmac a", {"a", "b", "c"}, "c", "a"},
        {"findmac leaves the cursor (not found)", "", "findmac x", {"a", "b", "c"}, "", ""},
        {"next after the last: no cursor", "c", "next", {"a", "b", "c"}, "", ""},
        {"next without cursor: still none", "", "next", {"a", "b", "c"}, "", ""},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        PKTCVN2_PrinterList list;
        fill(list, {"a", "b", "c"});
        // Walking off the end gives "no cursor" wherever the additions left it.
        if (c.cursor.empty()) {
            list.GoTop();
            while (!list.NoData()) list.GoNext();
        } else {
            cursorTo(list, c.cursor);
        }
        PKTCVN2_PrinterItem* answer = nullptr;
        if (c.op == "delete") {
            answer = list.Delete();
        } else if (c.op == "next") {
            list.GoNext();
            answer = list.Get_Current();
        } else {
            PKTCVN2_PrinterItem probe;
            // The name follows the blank: in "findmac a" the blank is at 7, so the text from 8 on
            // is "a".
            const std::string ip = c.op.substr(c.op.find(' ') + 1);
            probe.Set_IP_Addr(ip);
            probe.Set_MAC_Addr("mac-" + ip);
            probe.Set_product("M");
            probe.Make_ZRNP();
            // The longer word is the one tested, because "find" is a prefix of "findmac" too and
            // would send both operations to Find.
            answer = c.op.rfind("findmac", 0) == 0 ? list.FindMAC(probe) : list.Find(probe);
        }
        EXPECT_EQ(answer ? answer->Get_IP_Addr() : "", c.answer);
        // Checked before the list is read out, as that read moves the cursor itself.
        EXPECT_EQ(cursorIp(list), c.cursorAfter);
        EXPECT_EQ(ips(list), c.after);
    }
}

struct KeyCase {
    const char* what;
    std::string ip, mac, model;
    std::int32_t make;
    std::string key;
    // Independent of `key`: most rows expand the key just made, others a malformed one such as
    // "a;b".
    std::string expandFrom;  // key given to Expand_ZRNP
    std::int32_t expand;
    std::string ipAfter, macAfter, modelAfter;
};

// A single empty part makes the whole key fail with -1 and stay empty. Expanding is more lenient:
// "a;;c" also answers -1, yet still delivers "a" and "c" around the empty MAC.
TEST(PrinterItem, MakeAndExpandTheKeyTable) {
    const std::vector<KeyCase> cases = {
        {"all three", "1.2.3.4", "00.11", "M1", 0, "1.2.3.4;00.11;M1", "1.2.3.4;00.11;M1", 0, "1.2.3.4", "00.11", "M1"},
        {"empty model", "1.2.3.4", "00.11", "", -1, "", "", -1, "", "", ""},
        {"empty IP", "", "00.11", "M1", -1, "", "a;;c", -1, "a", "", "c"},
        {"empty MAC", "1.2.3.4", "", "M1", -1, "", "a;b", -1, "a", "b", ""},
        {"model ends at the next ;", "1", "2", "3", 0, "1;2;3", "1;2;3;extra", 0, "1", "2", "3"},
        {"no ; at all", "1", "2", "3", 0, "1;2;3", "alone", -1, "alone", "", ""},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        PKTCVN2_PrinterItem item;
        item.Set_IP_Addr(c.ip);
        item.Set_MAC_Addr(c.mac);
        item.Set_product(c.model);
        EXPECT_EQ(item.Make_ZRNP(), c.make);
        EXPECT_EQ(item.Get_ZRNP(), c.key);
        // The same item is reused with its old texts in place, so the rows also show that a failed
        // expansion overwrites them: "alone" leaves the MAC and model empty, not "2" and "3".
        item.Set_ZRNP(c.expandFrom);
        EXPECT_EQ(item.Expand_ZRNP(), c.expand);
        EXPECT_EQ(item.Get_IP_Addr(), c.ipAfter);
        EXPECT_EQ(item.Get_MAC_Addr(), c.macAfter);
        EXPECT_EQ(item.Get_product(), c.modelAfter);
    }
}

TEST(PrinterItem, BytesToTextsAndLongTextsCutOnACharacterBoundary) {
    PKTCVN2_PrinterItem item;
    // The values cover zero padding (0x00, 0x0c), lower-case output (0xAB) and bytes above 0x7f,
    // which must not come out as negative numbers.
    const std::uint8_t mac[6] = {0x00, 0x80, 0x92, 0xAB, 0x0c, 0xff};
    const std::uint8_t ip[4] = {10, 0, 200, 7};
    item.Set_MAC_Addr_UC6(mac);
    item.Set_IP_Addr_UC4(ip);
    EXPECT_EQ(item.Get_MAC_Addr(), "00.80.92.ab.0c.ff");
    EXPECT_EQ(item.Get_IP_Addr(), "10.0.200.7");
    // 254 ASCII bytes then a two-byte character: 256 bytes, cut before the character.
    item.Set_product(std::string(254, 'x') + "\xC3\xA9");
    EXPECT_EQ(item.Get_product(), std::string(254, 'x'));
    // Here 253 + 2 = 255 bytes, so the two-byte character just fits and only "tail" is lost.
    item.Set_product(std::string(253, 'x') + "\xC3\xA9" + "tail");
    EXPECT_EQ(item.Get_product().size(), 255u);
}

// Texts from the network keep only what the selection file's writer stores.
TEST(PrinterItem, DeviceTextsDropWhatTheWriterRefuses) {
    struct Row {
        std::string given, kept;
    };
    // A control byte vanishes while tab and newline stay, and a byte that is not valid UTF-8
    // becomes the replacement character U+FFFD. The last row needs its explicit length of 6, or
    // the string would end at the zero byte.
    for (const Row& row : std::vector<Row>{{"Scan\x01ner", "Scanner"},
                                           {"tab\tand\nline", "tab\tand\nline"},
                                           {"caf\xc3\xa9", "caf\xc3\xa9"},
                                           {"bad\xff", "bad\xef\xbf\xbd"},
                                           {std::string("nul\0in", 6), "nulin"}}) {
        EXPECT_EQ(cutDeviceText(row.given), row.kept);
    }
}

TEST(ThreadList, AllOverOfAnEmptyListIsTrueAtOnce) {
    PKTCVN2_THREAD_LIST list;
    // Twenty calls well within the 200 ms that twenty busy answers would pause.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(list.AllOver());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

// A worker in a silent exchange: records how it ended before it says so.
struct SilentInput {
    int port;
    // Points into the test's array; a plain pointer keeps the record trivially copyable, as
    // input() demands.
    std::atomic<int>* ended;
};

void silentExchangeWorker(PKTCVN2_THREAD_ITEM* item) {
    // Must come first: Start blocks until this signal, and the exchange can only be interrupted
    // once the stop request belongs to this thread.
    item->markRunning();
    SilentInput in = *item->input<SilentInput>();
    int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    char text[4096] = {};
    PKTCVN2_ZRNP_Transfer().GetDeviceID_SA(s, "127.0.0.2", text, sizeof text);
    if (s >= 0) ::close(s);
    // Read before markEnded, which detaches the stop request from the thread.
    const ThreadItemStatus status = zrnp::stopRequested() ? kThreadCancelled : kThreadFinished;
    in.ended->store(status);
    item->markEnded(status);
}

TEST(ThreadList, ReleasingStopsThreadsInSilentExchangesAtOnce) {
    std::string why;
    auto responder = zrnp_testing::startResponder({zrnp_testing::scanner("127.0.0.2", 2)}, why);
    if (!responder) GTEST_SKIP() << why;
    zrnp_sim::Fault silence;
    silence.count = zrnp_sim::kAlways;
    ASSERT_TRUE(responder->addFault("127.0.0.2", silence));
    zrnp_testing::ScopedTransport transport(responder->port(), 1.0);  // a try would wait 3 s
    const int descriptorsBefore = openDescriptors();
    constexpr int kThreads = 4;
    // Declared before the list, so the slots outlive the workers even when an assertion leaves the
    // test early. They start at 0, which differs from the cancelled status expected at the end.
    std::atomic<int> ended[kThreads] = {};
    auto list = std::make_unique<PKTCVN2_THREAD_LIST>();
    for (int i = 0; i < kThreads; ++i) {
        list->Lock();
        PKTCVN2_THREAD_ITEM* item = list->addItem(sizeof(SilentInput));
        *item->input<SilentInput>() = {responder->port(), &ended[i]};
        ASSERT_EQ(item->Start(silentExchangeWorker), 0);
        // Start returns only after the worker has stored this status, and the silent responder
        // keeps it from finishing soon.
        EXPECT_EQ(item->status(), kThreadRunning);
        list->UnLock();
    }
    // Waits until the requests are out, so that the release hits running exchanges. The limit of 2
    // s is below the 3 s of a try, so four requests mean one from each thread, not repeats.
    ASSERT_TRUE(waitFor([&] { return responder->requestCount("127.0.0.2") >= kThreads; }, std::chrono::seconds(2)));
    EXPECT_FALSE(list->AllOver());
    const auto start = std::chrono::steady_clock::now();
    // Joins the workers, which makes the slots final. The 100 ms allowed are far below a 3 s try,
    // so a mere timeout could not pass.
    list.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    for (auto& e : ended) EXPECT_EQ(e.load(), kThreadCancelled);
    // None left open. Fewer can be: a descriptor that another thread of the process held for a
    // moment when the count was taken may be closed since.
    EXPECT_LE(openDescriptors(), descriptorsBefore);
}

}  // namespace
