// Conformance of the capability triplets: every capability x message, expanded over the states
// from loaded to transfer ready by the state gate, with the edge cases of the queries, sets and resets.
// Expected containers are written from the capability tables, not from the code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "host/testing/host_identities.h"
#include "platform/testing/temp_folder.h"
#include "platform/twain/testing/handles_testing.h"
#include "twain_source/capabilities/ds_capability_tables.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/testing/test_bundle.h"

namespace {

using DS = QLTWAIN_KV582N_180100;

// ---- Containers as words ----

// A container: one value {item} (a frame one value: its four TW_FIX32; a string: `text`),
// range {min, max, step, default, current}, enumeration {current index, default index, items...},
// array {items...}. Frames in a list take four words each. Kind 0: no container.
struct Box {
    // A default Box has kind 0. Rows use it as the input of a query or reset and as the output of
    // a set or of a failure.
    TW_UINT16 kind = 0;
    TW_UINT16 type = 0;
    // The meaning of each word depends on the kind. An enumeration starts with its two indices, so
    // its first item is words[2].
    std::vector<TW_UINT32> words;
    // Filled for strings alone; the words stay empty then.
    std::string text;
    // Compares kind, type, words and text together, so one EXPECT_EQ in runRow judges a whole
    // container.
    bool operator==(const Box&) const = default;
};

// GoogleTest finds this function by its name and uses it in failure messages. The words are
// printed in hex so that a doubled answer such as 0x10001 or a fraction in the high half is easy
// to see.
void PrintTo(const Box& b, std::ostream* os) {
    *os << "{kind " << b.kind << ", type " << b.type << ", words" << std::hex;
    for (auto w : b.words) *os << " 0x" << w;
    *os << std::dec;
    if (!b.text.empty()) *os << ", text \"" << b.text << "\"";
    *os << "}";
}

// The item is a full 32-bit word even for 16-bit types, as the container stores it.
Box one(TW_UINT16 type, TW_UINT32 item) { return {TWON_ONEVALUE, type, {item}, {}}; }
// The arguments follow the container's order, with the default before the current value. In the
// rows the last number is therefore the one a set takes.
Box range(TW_UINT16 type, TW_UINT32 mn, TW_UINT32 mx, TW_UINT32 step, TW_UINT32 def, TW_UINT32 cur) {
    return {TWON_RANGE, type, {mn, mx, step, def, cur}, {}};
}
// Here the current index comes before the default index, the other way round from a range.
Box enumeration(TW_UINT16 type, TW_UINT32 cur, TW_UINT32 def, std::vector<TW_UINT32> items) {
    std::vector<TW_UINT32> words{cur, def};
    words.insert(words.end(), items.begin(), items.end());
    return {TWON_ENUMERATION, type, words, {}};
}
// An array has no indices, so its words are the items from the start.
Box array(TW_UINT16 type, std::vector<TW_UINT32> items) { return {TWON_ARRAY, type, items, {}}; }
// A single frame is four words in the order left, top, right, bottom.
Box frameOne(TW_UINT32 l, TW_UINT32 t, TW_UINT32 r, TW_UINT32 b) {
    return {TWON_ONEVALUE, TWTY_FRAME, {l, t, r, b}, {}};
}
Box str255(std::string text) { return {TWON_ONEVALUE, TWTY_STR255, {}, std::move(text)}; }

// A TW_FIX32 as the 32-bit item: whole in the low half, fraction in the high half.
constexpr TW_UINT32 F(int whole, TW_UINT16 frac = 0) {
    // The whole part goes through a signed 16-bit type so that negative numbers keep their bits.
    // F(-50, 32768) is 0x8000FFCE: whole -50 plus half, that is -49.5.
    return (TW_UINT32{frac} << 16) | static_cast<TW_UINT16>(static_cast<TW_INT16>(whole));
}

// The index is the TWTY code, from TWTY_INT8 (0) to TWTY_STR255 (12). The table is written out
// here instead of calling the source's own size function, so an error there cannot hide itself. An
// unknown type has size 0.
std::size_t itemSize(TW_UINT16 type) {
    static const std::size_t sizes[] = {1, 2, 4, 1, 2, 4, 2, 4, 16, 34, 66, 130, 256};
    return type < 13 ? sizes[type] : 0;
}

// Writes at any offset and grows the buffer when needed. memcpy is used because the packed layouts
// put 32-bit fields on 2-byte boundaries.
template <class T>
void put(std::vector<unsigned char>& b, std::size_t at, T v) {
    if (b.size() < at + sizeof v) b.resize(at + sizeof v);
    std::memcpy(b.data() + at, &v, sizeof v);
}
// The reading counterpart of put. It does not check the length, so the block must be large enough
// for the offset.
template <class T>
T get(const unsigned char* p, std::size_t at) {
    T v;
    std::memcpy(&v, p + at, sizeof v);
    return v;
}

void putItems(std::vector<unsigned char>& b, std::size_t at, TW_UINT16 type, const std::vector<TW_UINT32>& items) {
    // Items shorter than 4 bytes are packed tightly; longer ones are written word by word.
    const std::size_t size = itemSize(type);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (size >= 4) {
            put(b, at + i * 4, items[i]);  // frames: four words per frame
        } else {
            // Taking the maximum means the buffer can grow but is not cut, whatever it already
            // holds.
            b.resize(std::max(b.size(), at + (i + 1) * size));
            // Copies the low bytes of the word, which come first on a little-endian machine: a
            // 16-bit item takes two of them.
            std::memcpy(b.data() + at + i * size, &items[i], size);
        }
    }
}

// The host's bytes for a box.
std::vector<unsigned char> encode(const Box& box) {
    // Builds the layouts by hand from their offsets, independently of the source's structures, so
    // that a packing mistake in the source shows up as a failing row.
    std::vector<unsigned char> b;
    // Each of the four layouts starts with the 16-bit item type.
    put(b, 0, box.type);
    switch (box.kind) {
    case TWON_ONEVALUE:
        // A frame fills bytes 2 to 17, which makes the container 18 bytes instead of the usual 6.
        if (box.type == TWTY_FRAME)
            for (std::size_t i = 0; i < 4; ++i) put(b, 2 + 4 * i, box.words[i]);
        else
            put(b, 2, box.words.at(0));
        break;
    case TWON_RANGE:
        // Five words after the type make 22 bytes. at() throws if a row gives fewer than five, so
        // a mistyped row does not read past the end.
        for (std::size_t i = 0; i < 5; ++i) put(b, 2 + 4 * i, box.words.at(i));
        break;
    case TWON_ENUMERATION: {
        // Packed to 2 bytes: count at 2, indices at 6 and 10, items at 14 (the record is 16).
        std::vector<TW_UINT32> items(box.words.begin() + 2, box.words.end());
        // A frame is four words in the box but one item in the container, so eight words give a
        // count of 2.
        const std::size_t perItem = box.type == TWTY_FRAME ? 4 : 1;
        put(b, 2, static_cast<TW_UINT32>(items.size() / perItem));
        put(b, 6, box.words[0]);
        put(b, 10, box.words[1]);
        // Makes sure the header is complete even when the list is empty and putItems writes
        // nothing.
        b.resize(14);
        putItems(b, 14, box.type, items);
        // Adds the two bytes by which the 16-byte record exceeds the 14-byte header. Three 16-bit
        // items give 14 + 6 + 2 = 22 bytes, the same as the 16 + count * size that decode expects.
        b.resize(std::max<std::size_t>(b.size() + 2, 16));
        break;
    }
    case TWON_ARRAY:
        // An array has its count at 2 and its items at 6, without indices between them.
        put(b, 2, static_cast<TW_UINT32>(box.words.size()));
        b.resize(6);
        putItems(b, 6, box.type, box.words);
        // The same two extra bytes as for an enumeration, with 8 bytes as the smallest size.
        b.resize(std::max<std::size_t>(b.size() + 2, 8));
        break;
    }
    return b;
}

// The reverse of putItems: each item becomes one word, with the high bytes 0 for short types.
std::vector<TW_UINT32> readItems(const unsigned char* p, TW_UINT16 type, TW_UINT32 count) {
    std::vector<TW_UINT32> out;
    const std::size_t size = itemSize(type);
    // A frame is read as four words, so two frames give eight.
    const std::size_t words = type == TWTY_FRAME ? count * 4 : count;
    for (std::size_t i = 0; i < words; ++i) {
        TW_UINT32 v = 0;
        // A frame's size of 16 is capped at 4, so the loop steps from edge to edge. Short items
        // step by their own size.
        std::memcpy(&v, p + i * std::min<std::size_t>(size, 4), std::min<std::size_t>(size, 4));
        out.push_back(v);
    }
    return out;
}

// The container the source built, checked against the sizes the layouts give.
Box decode(const TW_CAPABILITY& cap) {
    // Does not check for a missing container, so runRow makes sure that there is one before it
    // calls this.
    Box box;
    box.kind = cap.ConType;
    // A Handle points to a pointer to the block, hence the dereference before the cast.
    const auto* p = reinterpret_cast<const unsigned char*>(*static_cast<Handle>(cap.hContainer));
    const Size size = GetHandleSize(static_cast<Handle>(cap.hContainer));
    box.type = get<TW_UINT16>(p, 0);
    switch (cap.ConType) {
    case TWON_ONEVALUE:
        if (box.type == TWTY_FRAME) {
            // 2 bytes of type and 16 of frame. The sizes are checked with EXPECT so that the
            // content is still compared after a wrong size.
            EXPECT_EQ(size, 18);
            box.words = readItems(p + 2, TWTY_FRAME, 1);
        } else if (box.type == TWTY_STR255) {
            // 2 bytes of type and the 256 bytes of a TWTY_STR255.
            EXPECT_EQ(size, 258);
            // A C string, as the host reads it.
            box.text.assign(reinterpret_cast<const char*>(p + 2), strnlen(reinterpret_cast<const char*>(p + 2), 256));
        } else {
            // 2 bytes of type and one 32-bit item, also when the type is narrower.
            EXPECT_EQ(size, 6);
            // The whole item is kept, not just the 16 bits of its type, so the high half is
            // compared too. That is how the rows see -1 as 0xFFFFFFFF and the doubled booleans.
            box.words = {get<TW_UINT32>(p, 2)};
        }
        break;
    case TWON_RANGE:
        // The type and five 32-bit words: 2 + 20 bytes.
        EXPECT_EQ(size, 22);
        for (int i = 0; i < 5; ++i) box.words.push_back(get<TW_UINT32>(p, 2 + 4 * static_cast<std::size_t>(i)));
        break;
    case TWON_ENUMERATION: {
        const auto count = get<TW_UINT32>(p, 2);
        // The size must follow from the container's own count. For the units {0, 1, 5} this is 16
        // + 3 * 2 = 22 bytes.
        EXPECT_EQ(static_cast<std::size_t>(size), 16 + count * itemSize(box.type));
        // The indices go in front of the items, as the enumeration builder places them, so both
        // boxes compare word by word.
        box.words = {get<TW_UINT32>(p, 6), get<TW_UINT32>(p, 10)};
        auto items = readItems(p + 14, box.type, count);
        box.words.insert(box.words.end(), items.begin(), items.end());
        break;
    }
    case TWON_ARRAY: {
        const auto count = get<TW_UINT32>(p, 2);
        // For the extended capabilities, one 16-bit item, this gives 8 + 2 = 10 bytes.
        EXPECT_EQ(static_cast<std::size_t>(size), 8 + count * itemSize(box.type));
        box.words = readItems(p + 6, box.type, count);
        break;
    }
    // Reports the kind and returns a box without words, which then also differs from what the row
    // expects.
    default: ADD_FAILURE() << "unknown container kind " << cap.ConType;
    }
    return box;
}

// ---- Hosts ----

enum class Host { Generic, Q0, Q12, Q14, Q25 };

// Used in the trace text of a failing row. The final return keeps the function complete for the
// compiler; the five hosts are covered by the switch.
const char* hostName(Host h) {
    switch (h) {
    case Host::Generic: return "generic";
    case Host::Q0: return "question 0";
    case Host::Q12: return "question 12";
    case Host::Q14: return "question 14";
    case Host::Q25: return "question 25";
    }
    return "";
}

// Each named host is picked because the source answers one of its compatibility questions for it,
// and the generic identity serves the rows where none matters. The same identity is used to open
// the source and to make the call.
TW_IDENTITY identityOf(Host h) {
    using twain_testing::hostIdentity;
    using twain_testing::hostRow;
    switch (h) {
    case Host::Q0: return hostIdentity(hostRow("OmniPageSE"));
    case Host::Q12: return hostIdentity(hostRow("DravensholmeYX"));
    case Host::Q14: return hostIdentity(hostRow("Microsoft"));
    case Host::Q25: return hostIdentity(hostRow("Toolbox5"));
    default: return hostIdentity(twain_testing::kGenericHost);
    }
}

// Question 14 of the host table: the Microsoft and Dravensholme hosts (the YX host's name begins
// with "Dravensholme EX").
bool answers14(Host h) { return h == Host::Q14 || h == Host::Q12; }

// ---- Rows ----

constexpr unsigned kIn40 = 1, kIn50 = 2, kIn60 = 4, kOpen = kIn40 | kIn50 | kIn60;

struct Row {
    // The rows are written as positional brace lists, so the order of these members is part of the
    // table. Moving or inserting a member shifts the meaning of each row below; new ones belong at
    // the end with a default.
    std::string what = {};
    TW_UINT16 cap = 0;
    TW_UINT16 msg = 0;
    // Ignored unless the message is MSG_SET, because runRow encodes it for a set alone.
    Box in = {};       // the host's container of a set
    TW_UINT16 cc = 0;  // condition code, 0 for success
    // Compared for a query or a reset that succeeds. For a set it stays empty and `check` looks at
    // the fields.
    Box out = {};      // the answer of a query or reset
    // Runs after the source has been prepared for the host and before the call. An empty function
    // is skipped.
    std::function<void(DS&)> setup = {};
    std::function<void(DS&)> check = {};  // after the call, when the state let it through
    // Decides the answers to the compatibility questions, and with question 14 also what the state
    // gate lets through.
    Host host = Host::Generic;
    // The states the row applies to, apart from the loaded state, which is run for each row. Rows
    // whose answer depends on the state narrow this mask, as those for the loaded feeder do.
    unsigned states = kOpen;
};

// Fills a source as open leaves it for the host.
void prepare(DS& ds, Host host) {
    // The identity has to be in place before checkIdentity, and the questions can be asked after
    // that.
    ds.mQLAppIdentity = identityOf(host);
    ds.checkIdentity();
    // A host that answers question 12 gets file transfer. The rows for file transfer and the file
    // format reach it by naming this host instead of setting the field.
    if (ds.appManipulation(12)) ds.mIsOrgFileTransfer = 2;
}

bool gateRefuses(const Row& r, int state) {
    // In the loaded state no capability message is allowed, queries included.
    if (state == ds::kStateLoaded) return true;
    // Queries pass from the open state onwards, so a refusal there would be an error.
    if (r.msg != MSG_SET && r.msg != MSG_RESET) return false;
    // Sets and resets are at home in the open state.
    if (state == ds::kStateOpen) return false;
    // Later than that a set or reset is refused, except in the transfer-ready state, for a host
    // that answers question 14, and for these two capabilities. The enabled state has no such
    // exception.
    return !(state == ds::kStateXferReady && answers14(r.host) &&
             (r.cap == ICAP_PIXELFLAVOR || r.cap == CCAP_CALIBRATIONLESS));
}

// Any state other than open and enabled maps to the third bit, so the function is meant for the
// three states after loading.
unsigned stateBit(int state) { return state == ds::kStateOpen ? kIn40 : state == ds::kStateEnabled ? kIn50 : kIn60; }

// Runs one row in one state: prepares a source, builds the host's container, calls the source and
// then judges the return value, the condition code, the container and the fields.
void runRow(const Row& r, int state) {
    SCOPED_TRACE(::testing::Message() << r.what << " | cap 0x" << std::hex << r.cap << " msg " << r.msg << std::dec
                                      << " state " << state << " host " << hostName(r.host));
    // A new source for each run, so that nothing a former row has negotiated can influence this
    // one.
    DS ds;
    prepare(ds, r.host);
    if (r.setup) r.setup(ds);
    // Set last, so that neither the preparation nor a row's setup can change the state under test.
    ds.mCurrentState = static_cast<std::int16_t>(state);

    // The container starts as null. For queries and resets this makes the later test for a missing
    // container after a failure meaningful.
    TW_CAPABILITY cap{r.cap, 0, nullptr};
    std::vector<unsigned char> hostBytes;
    if (r.msg == MSG_SET) {
        // The bytes are kept in this vector for the whole run, as the pattern against which the
        // handle is compared after the call.
        hostBytes = encode(r.in);
        cap.ConType = r.in.kind;
        Handle handed = nullptr;  // the record is packed: the handle goes through an aligned local
        // PtrToHand copies the bytes into a new handle. ASSERT ends this row if the copy fails,
        // since the rest would work on a null handle.
        ASSERT_EQ(PtrToHand(hostBytes.data(), &handed, static_cast<long>(hostBytes.size())), noErr);
        cap.hContainer = handed;
    }
    // Remembered before the call, to show afterwards that the source has not replaced the host's
    // container.
    const Handle given = static_cast<Handle>(cap.hContainer);
    TW_IDENTITY app = identityOf(r.host);
    // The call goes through the general entry and not through the set or get function, so the
    // state gate and the choice by message are tested as well.
    const TW_UINT16 rc = ds.controlCapability(&app, r.msg, &cap);

    const bool refused = gateRefuses(r, state);
    // A refusal by the gate hides the row's own result: the condition code is then TWCC_SEQERROR,
    // whether the row would have succeeded or failed.
    const TW_UINT16 cc = refused ? TWCC_SEQERROR : r.cc;
    EXPECT_EQ(rc, cc ? TWRC_FAILURE : TWRC_SUCCESS);
    // The condition code is compared after failures alone; the rows make no claim about it after a
    // success.
    if (cc) {
        EXPECT_EQ(ds.mConditionCode, cc);
    }

    if (r.msg == MSG_SET) {
        // The host's container is read, never freed or changed.
        EXPECT_EQ(+cap.hContainer, given);
        // ASSERT stops here if the size has changed, so the comparison below does not read past a
        // shortened block.
        ASSERT_EQ(GetHandleSize(static_cast<Handle>(cap.hContainer)), static_cast<Size>(hostBytes.size()));
        EXPECT_EQ(std::memcmp(*static_cast<Handle>(cap.hContainer), hostBytes.data(), hostBytes.size()), 0);
        // The host owns the container of a set, so the test, acting as the host, frees it.
        DisposeHandle(static_cast<Handle>(cap.hContainer));
    } else if (cc == 0) {
        // The unary plus turns the packed member into a plain value. EXPECT and ASSERT bind their
        // arguments by reference, which a packed member does not allow.
        ASSERT_NE(+cap.hContainer, nullptr);
        EXPECT_EQ(decode(cap), r.out);
        // The container of a successful query or reset belongs to the host, so it is released here
        // after it has been compared.
        DisposeHandle(static_cast<Handle>(cap.hContainer));
    } else {
        EXPECT_EQ(+cap.hContainer, nullptr) << "no container with a failure";
    }
    // After a refusal by the gate the fields are not looked at, because the checks describe the
    // effect of a call that was carried out.
    if (!refused && r.check) r.check(ds);
}

// Query rows: the same answer to the three queries, or to MSG_GET with BADCAP for the others.
void all3(std::vector<Row>& rows, const std::string& what, TW_UINT16 cap, Box out) {
    // Three rows with one expected answer, for capabilities whose value in the fresh source equals
    // the default.
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}) rows.push_back({what, cap, msg, {}, 0, out});
}
// The same failure for the three queries, mostly used for devices without the part that is asked
// for.
void all3Fail(std::vector<Row>& rows, const std::string& what, TW_UINT16 cap, TW_UINT16 cc) {
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}) rows.push_back({what, cap, msg, {}, cc, {}});
}
// For capabilities that know MSG_GET alone: the other two queries must be refused as TWCC_BADCAP,
// not answered with a guess.
void getOnly(std::vector<Row>& rows, const std::string& what, TW_UINT16 cap, Box out) {
    rows.push_back({what, cap, MSG_GET, {}, 0, out});
    rows.push_back({what, cap, MSG_GETCURRENT, {}, TWCC_BADCAP, {}});
    rows.push_back({what, cap, MSG_GETDEFAULT, {}, TWCC_BADCAP, {}});
}
void readOnly(std::vector<Row>& rows, const std::string& what, TW_UINT16 cap) {
    // The value sent is a valid container, so the refusal comes from the capability and not from
    // the reading.
    rows.push_back({what + " is read only", cap, MSG_SET, one(TWTY_UINT16, 0), TWCC_BADCAP, {}});
    rows.push_back({what + " has no reset", cap, MSG_RESET, {}, TWCC_BADCAP, {}});
}

// The capability list of the source, in its order.
const std::vector<TW_UINT32> kCapList = {
    0x100f, 0x100b, 0x1005, 0x0001, 0x100e, 0x1006, 0x1002, 0x1007, 0x1003, 0x1012, 0x1013, 0x100d, 0x112b,
    0x111c, 0x0100, 0x1114, 0x1101, 0x1103, 0x1123, 0x1110, 0x1111, 0x1112, 0x111f, 0x0101, 0x1120, 0x0102,
    0x0103, 0x1116, 0x1118, 0x1124, 0x1117, 0x1119, 0x1125, 0x111e, 0x1108, 0x110c, 0x8433, 0x8434, 0x8414,
    0x8417, 0x8418, 0x842c, 0x842d, 0x8426, 0x841c, 0x841a, 0x83ed, 0x8420, 0x842f, 0x8430, 0x8415, 0x842e,
    0x8431, 0x8432, 0x8422, 0x8423, 0x8435, 0x8436, 0x8437, 0x843b, 0x843c, 0x843a, 0x843d, 0x843f, 0x843e};

// 1.8 in fixed point: 0.8 * 65536 is 52428.8, rounded to 52429.
const TW_UINT32 kOneDotEight = F(1, 52429);

// Preference files of the gamma and profile rows.
struct Preferences {
    // The folder lives as long as this object. Rows capture paths or the object itself by
    // reference, so it must outlive the table; the fixture holds it for that reason.
    ql_testing::TempFolder folder;
    // Each string is the path of a folder, not of a file. A row puts it into mPrefPathStr and the
    // source looks for Preference.xml inside.
    std::string gamma22, gamma005, noKey, profile, longProfile;
    Preferences() {
        // Creates one folder per case, so that the cases do not overwrite each other's file.
        auto write = [&](const std::string& name, const std::string& body) {
            ds_test::writeFile(folder / (name + "/Preference.xml"), ds_test::plist(body));
            return folder / name;
        };
        // The key with three m is the one the source looks for, so this spelling must not be
        // tidied up.
        gamma22 = write("gamma22", "<key>MonitorGammma</key><real>2.2</real>");
        // A value below 0.1, the smallest gamma accepted, to show that the source then falls back
        // to 1.8.
        gamma005 = write("gamma005", "<key>MonitorGammma</key><real>0.05</real>");
        // A valid file whose key is spelled with two m. The source does not find it, which stands
        // for preferences without a monitor gamma.
        noKey = write("nokey", "<key>MonitorGamma</key><real>2.2</real>");
        // The profile name is nested in the Color dictionary, so the lookup has to go down one
        // level.
        profile =
            write("profile", "<key>Color</key><dict><key>OutProfileFileName</key><string>sRGB Profile</string></dict>");
        // 300 characters are more than a TWTY_STR255 can hold, which forces the name to be cut.
        longProfile = write("long", "<key>Color</key><dict><key>OutProfileFileName</key><string>" +
                                        std::string(300, 'p') + "</string></dict>");
    }
};

// ---- The table ----

std::vector<Row> standardRows(const Preferences& prefs) {
    // The prefs object is captured by reference in one of the lambdas below, so the rows must be
    // run while it exists.
    std::vector<Row> rows;
    // Turns a lambda into the function type of the row, so that it can stand in a brace list
    // beside nullptr and {}.
    auto field = [](auto check) { return std::function<void(DS&)>(check); };

    // CAP_DEVICEONLINE
    all3(rows, "device online", CAP_DEVICEONLINE, one(TWTY_BOOL, 1));
    readOnly(rows, "device online", CAP_DEVICEONLINE);

    // CAP_INDICATORS
    getOnly(rows, "indicators", CAP_INDICATORS, one(TWTY_BOOL, 1));
    // The start value is 1, so a 0 shows that the set has arrived.
    rows.push_back({"indicators off", CAP_INDICATORS, MSG_SET, one(TWTY_BOOL, 0), 0, {}, nullptr, field([](DS& ds) {
                        EXPECT_EQ(ds.mShowIndicators, 0);
                    })});
    // The setup clears the field first; otherwise the 1 expected could be the start value. Storing
    // 1 instead of 5 keeps the field a plain flag.
    rows.push_back({"indicators: any non-zero is on",
                    CAP_INDICATORS,
                    MSG_SET,
                    one(TWTY_BOOL, 5),
                    0,
                    {},
                    [](DS& ds) { ds.mShowIndicators = 0; },
                    field([](DS& ds) { EXPECT_EQ(ds.mShowIndicators, 1); })});
    // A range that is itself well formed, so the refusal is due to its kind. The check sees that
    // the start value 1 is still there, although the range's current value is 0.
    rows.push_back({"indicators refuse another kind",
                    CAP_INDICATORS,
                    MSG_SET,
                    range(TWTY_BOOL, 0, 1, 1, 1, 0),
                    TWCC_BADVALUE,
                    {},
                    nullptr,
                    field([](DS& ds) { EXPECT_EQ(ds.mShowIndicators, 1); })});
    rows.push_back({"indicators have no reset", CAP_INDICATORS, MSG_RESET, {}, TWCC_BADCAP, {}});

    // CAP_SUPPORTEDCAPS, CAP_EXTENDEDCAPS, CAP_UICONTROLLABLE
    all3(rows, "supported capabilities", CAP_SUPPORTEDCAPS, array(TWTY_UINT16, kCapList));
    readOnly(rows, "supported capabilities", CAP_SUPPORTEDCAPS);
    // The list holds a single id, given as a number like the ids of the long list above.
    all3(rows, "extended capabilities", CAP_EXTENDEDCAPS, array(TWTY_UINT16, {0x8422}));
    readOnly(rows, "extended capabilities", CAP_EXTENDEDCAPS);
    getOnly(rows, "user interface controllable", CAP_UICONTROLLABLE, one(TWTY_BOOL, 1));
    readOnly(rows, "user interface controllable", CAP_UICONTROLLABLE);

    // CAP_XFERCOUNT
    all3(rows, "transfer count -1", CAP_XFERCOUNT, one(TWTY_INT16, 0xFFFFFFFF));
    // Replaces nothing in the group above: with 3 in the field the current query must follow the
    // field, while the next row shows that the default does not.
    rows.push_back({"transfer count current", CAP_XFERCOUNT, MSG_GETCURRENT, {}, 0, one(TWTY_INT16, 3), [](DS& ds) {
                        ds.mXferCount = 3;
                    }});
    rows.push_back({"transfer count default stays -1",
                    CAP_XFERCOUNT,
                    MSG_GETDEFAULT,
                    {},
                    0,
                    one(TWTY_INT16, 0xFFFFFFFF),
                    [](DS& ds) { ds.mXferCount = 3; }});
    rows.push_back({"transfer count 1", CAP_XFERCOUNT, MSG_SET, one(TWTY_INT16, 1), 0, {}, nullptr, field([](DS& ds) {
                        EXPECT_EQ(ds.mXferCount, 1);
                    })});
    // The item is -1 in all 32 bits. The setup puts 4 in the field first, because -1 is also the
    // start value and would prove nothing.
    rows.push_back({"transfer count -1 (32-bit)",
                    CAP_XFERCOUNT,
                    MSG_SET,
                    one(TWTY_INT32, 0xFFFFFFFF),
                    0,
                    {},
                    [](DS& ds) { ds.mXferCount = 4; },
                    field([](DS& ds) { EXPECT_EQ(ds.mXferCount, -1); })});
    // 0 would mean that no image is wanted at all, so it is refused and the start value stays.
    rows.push_back({"transfer count 0 refused",
                    CAP_XFERCOUNT,
                    MSG_SET,
                    one(TWTY_INT16, 0),
                    TWCC_BADVALUE,
                    {},
                    nullptr,
                    field([](DS& ds) { EXPECT_EQ(ds.mXferCount, -1); })});
    // -1 is the one negative count accepted, so -2 marks the border.
    rows.push_back({"transfer count -2 refused", CAP_XFERCOUNT, MSG_SET, one(TWTY_INT32, 0xFFFFFFFE), TWCC_BADVALUE});
    // The item 2 would be a valid count, so this refusal shows that a list is not read here.
    rows.push_back({"transfer count refuses another kind", CAP_XFERCOUNT, MSG_SET, enumeration(TWTY_INT16, 0, 0, {2}),
                    TWCC_BADVALUE});
    // Judges both halves of a reset: the answer in the container and the field in the source.
    rows.push_back({"transfer count reset",
                    CAP_XFERCOUNT,
                    MSG_RESET,
                    {},
                    0,
                    one(TWTY_INT16, 0xFFFFFFFF),
                    [](DS& ds) { ds.mXferCount = 5; },
                    field([](DS& ds) { EXPECT_EQ(ds.mXferCount, -1); })});

    // Feeder capabilities without a feeder.
    all3Fail(rows, "feeder enabled without a feeder", CAP_FEEDERENABLED, TWCC_BADVALUE);
    // The two rows differ in the value alone. Switching on asks for a feeder and fails without
    // one; switching off changes nothing on a source that is not in feeder mode and succeeds.
    rows.push_back({"feeder on without a feeder", CAP_FEEDERENABLED, MSG_SET, one(TWTY_BOOL, 1), TWCC_BADVALUE});
    rows.push_back({"feeder off without a feeder", CAP_FEEDERENABLED, MSG_SET, one(TWTY_BOOL, 0), 0});
    rows.push_back({"feeder enabled has no reset", CAP_FEEDERENABLED, MSG_RESET, {}, TWCC_BADCAP});
    all3Fail(rows, "auto feed without a feeder", CAP_AUTOFEED, TWCC_CAPUNSUPPORTED);
    // The condition code differs from the one for the feeder switch: auto feed is reported as
    // unsupported, not as a bad value.
    rows.push_back({"auto feed without a feeder", CAP_AUTOFEED, MSG_SET, one(TWTY_BOOL, 1), TWCC_CAPUNSUPPORTED});
    rows.push_back({"auto feed reset without a feeder", CAP_AUTOFEED, MSG_RESET, {}, TWCC_CAPUNSUPPORTED});
    all3Fail(rows, "feeder loaded without a feeder", CAP_FEEDERLOADED, TWCC_CAPUNSUPPORTED);
    readOnly(rows, "feeder loaded", CAP_FEEDERLOADED);
    all3Fail(rows, "paper detectable without a feeder", CAP_PAPERDETECTABLE, TWCC_CAPUNSUPPORTED);
    readOnly(rows, "paper detectable", CAP_PAPERDETECTABLE);

    // Feeder capabilities with one.
    auto feeder = [](int adf, int mode) {
        // `adf` is the kind of feeder: 0 none, 1 one-sided, 2 two-sided. `mode` is the scanner
        // part in use: 0 platen, 1 feeder, 2 film unit.
        return [adf, mode](DS& ds) {
            ds.mADFSupported = adf;
            ds.mScanningMode = static_cast<std::int16_t>(mode);
        };
    };
    // With a feeder the three queries answer alike, so each case is written once and repeated by
    // message.
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}) {
        rows.push_back(
            {"feeder enabled, platen source", CAP_FEEDERENABLED, msg, {}, 0, one(TWTY_BOOL, 0), feeder(1, 0)});
        // Having a feeder is not enough for a 1: the row above has one as well but uses the
        // platen.
        rows.push_back({"feeder enabled", CAP_FEEDERENABLED, msg, {}, 0, one(TWTY_BOOL, 1), feeder(1, 1)});
        // For a host that answers question 0 a true boolean is repeated in the high half, so the
        // item is 0x00010001 instead of 1. decode keeps all 32 bits, which lets the row tell the
        // two apart.
        rows.push_back({"feeder enabled doubled",
                        CAP_FEEDERENABLED,
                        msg,
                        {},
                        0,
                        one(TWTY_BOOL, 0x00010001),
                        feeder(1, 1),
                        nullptr,
                        Host::Q0});
        rows.push_back({"auto feed", CAP_AUTOFEED, msg, {}, 0, one(TWTY_BOOL, 1), feeder(1, 1)});
        // Here the feeder exists but is not the part in use, and the query fails rather than
        // answering 0.
        rows.push_back({"auto feed, platen source", CAP_AUTOFEED, msg, {}, TWCC_CAPUNSUPPORTED, {}, feeder(1, 0)});
        rows.push_back({"paper detectable", CAP_PAPERDETECTABLE, msg, {}, 0, one(TWTY_BOOL, 1), feeder(1, 1)});
        // With the film unit chosen the answer is 0 and not a failure, although the device has a
        // two-sided feeder.
        rows.push_back(
            {"paper detectable, film source", CAP_PAPERDETECTABLE, msg, {}, 0, one(TWTY_BOOL, 0), feeder(2, 2)});
        rows.push_back(
            {"feeder loaded, platen source", CAP_FEEDERLOADED, msg, {}, TWCC_CAPUNSUPPORTED, {}, feeder(1, 0)});
        // Before the transfer is ready the device is asked; no scan module here answers no paper.
        rows.push_back({"feeder loaded asks the device",
                        CAP_FEEDERLOADED,
                        msg,
                        {},
                        0,
                        one(TWTY_BOOL, 0),
                        feeder(1, 1),
                        nullptr,
                        Host::Generic,
                        kIn40 | kIn50});
        // The counterpart of the row above: once a transfer is ready the answer is 1 without
        // asking the device, which is why the two rows split the states between them.
        rows.push_back({"feeder loaded while a transfer is ready",
                        CAP_FEEDERLOADED,
                        msg,
                        {},
                        0,
                        one(TWTY_BOOL, 1),
                        feeder(1, 1),
                        nullptr,
                        Host::Generic,
                        kIn60});
        // Limited to the transfer-ready state because just there the answer is known to be 1
        // without a device.
        rows.push_back({"feeder loaded doubled",
                        CAP_FEEDERLOADED,
                        msg,
                        {},
                        0,
                        one(TWTY_BOOL, 0x00010001),
                        feeder(1, 1),
                        nullptr,
                        Host::Q0,
                        kIn60});
        // From the second page on the answer is 1 in each open state, so this row keeps the full
        // state mask although no device is present.
        rows.push_back(
            {"feeder loaded past the first page", CAP_FEEDERLOADED, msg, {}, 0, one(TWTY_BOOL, 1), [](DS& ds) {
                 ds.mADFSupported = 1;
                 ds.mScanningMode = ds::kScanningFeeder;
                 ds.mDoingDSpage = 2;
             }});
        // A device error also gives 1 without asking, in all the states the row runs in.
        rows.push_back(
            {"feeder loaded after a device error", CAP_FEEDERLOADED, msg, {}, 0, one(TWTY_BOOL, 1), [](DS& ds) {
                 ds.mADFSupported = 1;
                 ds.mScanningMode = ds::kScanningFeeder;
                 ds.mDeviceError = 1216;
             }});
        // Page 3 with a count of 2 still answers 1, so the count does not change what the page
        // number has decided.
        rows.push_back({"feeder loaded past the first page, more transfers wanted",
                        CAP_FEEDERLOADED,
                        msg,
                        {},
                        0,
                        one(TWTY_BOOL, 1),
                        [](DS& ds) {
                            ds.mADFSupported = 1;
                            ds.mScanningMode = ds::kScanningFeeder;
                            ds.mDoingDSpage = 3;
                            ds.mXferCount = 2;
                        }});
        // The host is one that gets doubled booleans, yet the item expected is a plain 1. That
        // shows the answer is the one of auto feed and not the feeder-loaded answer.
        rows.push_back({"feeder loaded with pull-push answers as auto feed",
                        CAP_FEEDERLOADED,
                        msg,
                        {},
                        0,
                        one(TWTY_BOOL, 1),
                        [](DS& ds) {
                            ds.mADFSupported = 1;
                            ds.mScanningMode = ds::kScanningFeeder;
                            ds.mPullPush = 1;
                        },
                        nullptr,
                        Host::Q0});
        // Pull-push does not lift the condition of auto feed: with the platen in use the query
        // still fails.
        rows.push_back({"feeder loaded with pull-push, platen source",
                        CAP_FEEDERLOADED,
                        msg,
                        {},
                        TWCC_CAPUNSUPPORTED,
                        {},
                        [](DS& ds) {
                            ds.mADFSupported = 1;
                            ds.mPullPush = 1;
                        }});
    }
    // Starts from the platen, so the mode has to change for the check to hold.
    rows.push_back({"feeder on", CAP_FEEDERENABLED, MSG_SET, one(TWTY_BOOL, 1), 0, {}, feeder(1, 0), field([](DS& ds) {
                        EXPECT_EQ(ds.mScanningMode, ds::kScanningFeeder);
                    })});
    rows.push_back({"feeder off falls back to the platen",
                    CAP_FEEDERENABLED,
                    MSG_SET,
                    one(TWTY_BOOL, 0),
                    0,
                    {},
                    feeder(1, 1),
                    field([](DS& ds) { EXPECT_EQ(ds.mScanningMode, ds::kScanningPlaten); })});
    // Switching the feeder off must not throw the source out of film mode; the platen is the
    // fallback just for a source that was on the feeder.
    rows.push_back({"feeder off leaves the film unit",
                    CAP_FEEDERENABLED,
                    MSG_SET,
                    one(TWTY_BOOL, 0),
                    0,
                    {},
                    feeder(1, 2),
                    field([](DS& ds) { EXPECT_EQ(ds.mScanningMode, ds::kScanningFilm); })});
    // The list's item is 1, so a setter that read it would switch to the feeder. The mode must
    // stay on the platen.
    rows.push_back({"feeder enabled refuses another kind",
                    CAP_FEEDERENABLED,
                    MSG_SET,
                    enumeration(TWTY_BOOL, 0, 0, {1}),
                    TWCC_BADVALUE,
                    {},
                    feeder(1, 0),
                    field([](DS& ds) { EXPECT_EQ(ds.mScanningMode, ds::kScanningPlaten); })});
    // Sends 0 and succeeds, because in feeder mode the feed is automatic and the container is not
    // looked at.
    rows.push_back({"auto feed ignores the value", CAP_AUTOFEED, MSG_SET, one(TWTY_BOOL, 0), 0, {}, feeder(1, 1)});
    rows.push_back({"auto feed reset", CAP_AUTOFEED, MSG_RESET, {}, 0, one(TWTY_BOOL, 1), feeder(1, 1)});

    // CAP_DUPLEX, CAP_DUPLEXENABLED
    rows.push_back({"duplex none", CAP_DUPLEX, MSG_GET, {}, 0, one(TWTY_UINT16, 0)});
    rows.push_back({"duplex none current", CAP_DUPLEX, MSG_GETCURRENT, {}, 0, one(TWTY_UINT16, 0)});
    rows.push_back({"duplex default", CAP_DUPLEX, MSG_GETDEFAULT, {}, TWCC_BADCAP});
    readOnly(rows, "duplex", CAP_DUPLEX);
    // The kind of the feeder is reported even while the platen is in use, so the mode here is 0.
    rows.push_back({"duplex two-pass", CAP_DUPLEX, MSG_GET, {}, 0, one(TWTY_UINT16, 2), feeder(2, 0)});
    rows.push_back(
        {"duplex doubled", CAP_DUPLEX, MSG_GET, {}, 0, one(TWTY_UINT16, 0x00020002), feeder(2, 0), nullptr, Host::Q0});
    // The same device and host as in the row above; just the message differs. The doubling belongs
    // to MSG_GET alone.
    rows.push_back({"duplex current never doubled",
                    CAP_DUPLEX,
                    MSG_GETCURRENT,
                    {},
                    0,
                    one(TWTY_UINT16, 2),
                    feeder(2, 0),
                    nullptr,
                    Host::Q0});
    getOnly(rows, "duplex enabled", CAP_DUPLEXENABLED, one(TWTY_BOOL, 0));
    // Both fields are needed: the first says that the device can scan two sides, the second that
    // it is told to.
    auto twoSided = [](DS& ds) {
        ds.mADFSupported = 2;
        ds.mADFOption = 2;
    };
    rows.push_back({"duplex enabled", CAP_DUPLEXENABLED, MSG_GET, {}, 0, one(TWTY_BOOL, 1), twoSided});
    // A true boolean is doubled here as for the feeder switch, while a duplex kind of 2 is doubled
    // as 0x00020002 above.
    rows.push_back({"duplex enabled doubled",
                    CAP_DUPLEXENABLED,
                    MSG_GET,
                    {},
                    0,
                    one(TWTY_BOOL, 0x00010001),
                    twoSided,
                    nullptr,
                    Host::Q0});
    // Uses a one-sided feeder that is in use, so nothing but the missing second side can cause the
    // refusal.
    rows.push_back({"duplex on without a two-sided feeder",
                    CAP_DUPLEXENABLED,
                    MSG_SET,
                    one(TWTY_BOOL, 1),
                    TWCC_CAPUNSUPPORTED,
                    {},
                    feeder(1, 1)});
    rows.push_back({"duplex on", CAP_DUPLEXENABLED, MSG_SET, one(TWTY_BOOL, 1), 0, {}, feeder(2, 1), field([](DS& ds) {
                        EXPECT_EQ(ds.mADFOption, 2);
                    })});
    // Starts with duplex on, so the 0 in the check comes from the set.
    rows.push_back({"duplex off", CAP_DUPLEXENABLED, MSG_SET, one(TWTY_BOOL, 0), 0, {}, twoSided, field([](DS& ds) {
                        EXPECT_EQ(ds.mADFOption, 0);
                    })});
    rows.push_back({"duplex enabled has no reset", CAP_DUPLEXENABLED, MSG_RESET, {}, TWCC_BADCAP});

    // ICAP_BITDEPTH
    auto depths = [](int pixelType, int mode, int support) {
        // `support` tells where 16 bits are possible: 1 on the platen, 2 on film, 3 on both. The
        // rows below cross it with the part in use and the pixel type.
        return [=](DS& ds) {
            ds.mCurPixelType = static_cast<std::int16_t>(pixelType);
            ds.mScanningMode = static_cast<std::int16_t>(mode);
            ds.m16bitSupported = support;
            // For black and white the depths of a fresh source, 8, would not fit the type, so they
            // are set to 1 as a set of the pixel type would do.
            if (pixelType == TWPT_BW) ds.mCurBitDepth = ds.mDefBitDepth = 1;
        };
    };
    // Index 1 points at 8 for the current and the default depth alike.
    rows.push_back({"bit depths of RGB", ICAP_BITDEPTH, MSG_GET, {}, 0, enumeration(TWTY_UINT16, 1, 1, {1, 8})});
    rows.push_back({"bit depth current", ICAP_BITDEPTH, MSG_GETCURRENT, {}, 0, one(TWTY_UINT16, 8)});
    rows.push_back({"bit depth default", ICAP_BITDEPTH, MSG_GETDEFAULT, {}, 0, one(TWTY_UINT16, 8)});
    rows.push_back({"bit depths of RGB, 16 bits on the platen",
                    ICAP_BITDEPTH,
                    MSG_GET,
                    {},
                    0,
                    enumeration(TWTY_UINT16, 1, 1, {1, 8, 16}),
                    depths(TWPT_RGB, 0, 1)});
    // The device has 16 bits on platen and film, yet the feeder does not offer them.
    rows.push_back({"bit depths of RGB from the feeder",
                    ICAP_BITDEPTH,
                    MSG_GET,
                    {},
                    0,
                    enumeration(TWTY_UINT16, 1, 1, {1, 8}),
                    depths(TWPT_RGB, 1, 3)});
    rows.push_back({"bit depths of RGB, film",
                    ICAP_BITDEPTH,
                    MSG_GET,
                    {},
                    0,
                    enumeration(TWTY_UINT16, 1, 1, {1, 8, 16}),
                    depths(TWPT_RGB, 2, 2)});
    // Support value 1 means the platen alone, so film does not offer 16 bits. Together with the
    // row above this shows that the two bits are not mixed up.
    rows.push_back({"bit depths of RGB, film without 16 bits",
                    ICAP_BITDEPTH,
                    MSG_GET,
                    {},
                    0,
                    enumeration(TWTY_UINT16, 1, 1, {1, 8}),
                    depths(TWPT_RGB, 2, 1)});
    // Gray on the platen stays at 8 even on a device with 16 bits everywhere; the next row shows
    // that film does offer it for gray.
    rows.push_back({"bit depths of gray on the platen",
                    ICAP_BITDEPTH,
                    MSG_GET,
                    {},
                    0,
                    enumeration(TWTY_UINT16, 1, 1, {1, 8}),
                    depths(TWPT_GRAY, 0, 3)});
    rows.push_back({"bit depths of gray, film",
                    ICAP_BITDEPTH,
                    MSG_GET,
                    {},
                    0,
                    enumeration(TWTY_UINT16, 1, 1, {1, 8, 16}),
                    depths(TWPT_GRAY, 2, 3)});
    // With one possible depth the answer is a one value and not a list.
    rows.push_back(
        {"bit depth of black and white", ICAP_BITDEPTH, MSG_GET, {}, 0, one(TWTY_UINT16, 1), depths(TWPT_BW, 0, 3)});
    // A current value that is missing from the list is reported as index 0xFFFFFFFF, while the
    // default still points at 8. The field is written directly, since a set would refuse 16 here.
    rows.push_back({"a depth that is not offered",
                    ICAP_BITDEPTH,
                    MSG_GET,
                    {},
                    0,
                    enumeration(TWTY_UINT16, 0xFFFFFFFF, 1, {1, 8}),
                    [](DS& ds) { ds.mCurBitDepth = 16; }});
    // 7 is a pixel type the source does not know, so there is no list to give and the query fails.
    rows.push_back(
        {"no depths for an unknown pixel type", ICAP_BITDEPTH, MSG_GET, {}, TWCC_BADVALUE, {}, depths(7, 0, 0)});
    rows.push_back({"bit depth 8",
                    ICAP_BITDEPTH,
                    MSG_SET,
                    one(TWTY_UINT16, 8),
                    0,
                    {},
                    [](DS& ds) { ds.mCurBitDepth = 16; },
                    field([](DS& ds) { EXPECT_EQ(ds.mCurBitDepth, 8); })});
    // The set is stricter than the list of the query, which shows 1 for RGB. The current depth
    // must stay at 8.
    rows.push_back({"bit depth 1 refused for RGB",
                    ICAP_BITDEPTH,
                    MSG_SET,
                    one(TWTY_UINT16, 1),
                    TWCC_BADVALUE,
                    {},
                    nullptr,
                    field([](DS& ds) { EXPECT_EQ(ds.mCurBitDepth, 8); })});
    // A depth the query does not offer would fail the scan: it is refused.
    rows.push_back({"bit depth 16 refused for RGB without 16-bit support",
                    ICAP_BITDEPTH,
                    MSG_SET,
                    one(TWTY_UINT16, 16),
                    TWCC_BADVALUE,
                    {},
                    nullptr,
                    field([](DS& ds) { EXPECT_EQ(ds.mCurBitDepth, 8); })});
    // Support value 2 means film alone, so the platen has to refuse. This tells a test for the
    // right part from one for any 16-bit support.
    rows.push_back({"bit depth 16 refused on a platen with 16 bits on film only",
                    ICAP_BITDEPTH,
                    MSG_SET,
                    one(TWTY_UINT16, 16),
                    TWCC_BADVALUE,
                    {},
                    depths(TWPT_RGB, 0, 2),
                    field([](DS& ds) { EXPECT_EQ(ds.mCurBitDepth, 8); })});
    // Matches the list for gray on the platen, which ends at 8.
    rows.push_back({"bit depth 16 refused for gray on the platen",
                    ICAP_BITDEPTH,
                    MSG_SET,
                    one(TWTY_UINT16, 16),
                    TWCC_BADVALUE,
                    {},
                    depths(TWPT_GRAY, 0, 3)});
    rows.push_back({"bit depth 16 for RGB on the platen with 16 bits",
                    ICAP_BITDEPTH,
                    MSG_SET,
                    one(TWTY_UINT16, 16),
                    0,
                    {},
                    depths(TWPT_RGB, 0, 1),
                    field([](DS& ds) { EXPECT_EQ(ds.mCurBitDepth, 16); })});
    // No depth is sent here. The light path moves the source from film to the platen, and the step
    // after each set finds that 16 is no longer offered and takes 8.
    rows.push_back({"the platen chosen after 16 bits on film takes 8",
                    ICAP_LIGHTPATH,
                    MSG_SET,
                    one(TWTY_UINT16, TWLP_REFLECTIVE),
                    0,
                    {},
                    [=](DS& ds) {
                        // Calls the function that depths returns, to reuse the film setup, and
                        // then puts the depth that a host could have set there.
                        depths(TWPT_RGB, 2, 2)(ds);
                        ds.mCurBitDepth = 16;
                    },
                    field([](DS& ds) { EXPECT_EQ(ds.mCurBitDepth, 8); })});
    rows.push_back({"bit depth 16 for gray on film",
                    ICAP_BITDEPTH,
                    MSG_SET,
                    one(TWTY_UINT16, 16),
                    0,
                    {},
                    depths(TWPT_GRAY, 2, 2),
                    field([](DS& ds) { EXPECT_EQ(ds.mCurBitDepth, 16); })});
    // The setup changes the type alone and leaves the depth at 8, so the check sees the 1 arrive.
    rows.push_back({"bit depth 1 for black and white",
                    ICAP_BITDEPTH,
                    MSG_SET,
                    one(TWTY_UINT16, 1),
                    0,
                    {},
                    [](DS& ds) { ds.mCurPixelType = TWPT_BW; },
                    field([](DS& ds) { EXPECT_EQ(ds.mCurBitDepth, 1); })});
    // The counterpart for the other type: 8 is right for gray and RGB but not here.
    rows.push_back({"bit depth 8 refused for black and white",
                    ICAP_BITDEPTH,
                    MSG_SET,
                    one(TWTY_UINT16, 8),
                    TWCC_BADVALUE,
                    {},
                    depths(TWPT_BW, 0, 0)});
    rows.push_back({"bit depth 4 refused", ICAP_BITDEPTH, MSG_SET, one(TWTY_UINT16, 4), TWCC_BADVALUE});
    // Index 2 is 16 and index 1 is 8. The check covers both fields, because a list sets the
    // default as well.
    rows.push_back({"bit depth from a list",
                    ICAP_BITDEPTH,
                    MSG_SET,
                    enumeration(TWTY_UINT16, 2, 1, {1, 8, 16}),
                    0,
                    {},
                    depths(TWPT_RGB, 0, 1),
                    field([](DS& ds) {
                        EXPECT_EQ(ds.mCurBitDepth, 16);
                        EXPECT_EQ(ds.mDefBitDepth, 8);
                    })});
    // The range's current value is 1, which would be refused for RGB if it were read. Success with
    // an unchanged depth shows that the container is ignored.
    rows.push_back({"bit depth: another kind changes nothing",
                    ICAP_BITDEPTH,
                    MSG_SET,
                    range(TWTY_UINT16, 1, 16, 1, 8, 1),
                    0,
                    {},
                    nullptr,
                    field([](DS& ds) { EXPECT_EQ(ds.mCurBitDepth, 8); })});
    // 37 items of 2 bytes are 74 bytes, one item over the limit. The items are valid depths, so
    // the size alone is the reason for the refusal.
    rows.push_back({"bit depth list over 72 bytes", ICAP_BITDEPTH, MSG_SET,
                    enumeration(TWTY_UINT16, 0, 0, std::vector<TW_UINT32>(37, 8)), TWCC_BADVALUE});
    // 36 items are exactly 72 bytes, the last size that is accepted.
    rows.push_back({"bit depth list of 72 bytes", ICAP_BITDEPTH, MSG_SET,
                    enumeration(TWTY_UINT16, 0, 0, std::vector<TW_UINT32>(36, 8)), 0});
    rows.push_back({"bit depth reset for RGB", ICAP_BITDEPTH, MSG_RESET, {}, 0, one(TWTY_UINT16, 8), [](DS& ds) {
                        ds.mCurBitDepth = 16;
                    }});
    // The field holds 8 before the reset, so the answer 1 comes from the pixel type.
    rows.push_back(
        {"bit depth reset for black and white", ICAP_BITDEPTH, MSG_RESET, {}, 0, one(TWTY_UINT16, 1), [](DS& ds) {
             ds.mCurPixelType = TWPT_BW;
             ds.mCurBitDepth = 8;
         }});
    // For an unknown type the reset has no depth to choose, so it reports the 16 that was in the
    // field.
    rows.push_back({"bit depth reset for an unknown pixel type",
                    ICAP_BITDEPTH,
                    MSG_RESET,
                    {},
                    0,
                    one(TWTY_UINT16, 16),
                    [](DS& ds) {
                        ds.mCurPixelType = 7;
                        ds.mCurBitDepth = 16;
                    }});

    // ICAP_BITORDER, ICAP_COMPRESSION, ICAP_PLANARCHUNKY
    for (TW_UINT16 cap : {ICAP_BITORDER, ICAP_COMPRESSION, ICAP_PLANARCHUNKY}) {
        // The three capabilities share one behaviour: the source has a single value, 0, for each,
        // and a set can do no more than confirm it.
        all3(rows, "the only value", cap, one(TWTY_UINT16, 0));
        rows.push_back({"0 accepted", cap, MSG_SET, one(TWTY_UINT16, 0), 0});
        // The container is read correctly and the value is refused, hence TWCC_CAPUNSUPPORTED and
        // not TWCC_BADVALUE.
        rows.push_back({"1 unsupported", cap, MSG_SET, one(TWTY_UINT16, 1), TWCC_CAPUNSUPPORTED});
        rows.push_back({"reset reports 0", cap, MSG_RESET, {}, 0, one(TWTY_UINT16, 0)});
    }
    // The bit order takes a one value alone, while the other two also take lists. Even a list with
    // the accepted 0 is refused here.
    rows.push_back(
        {"bit order refuses another kind", ICAP_BITORDER, MSG_SET, enumeration(TWTY_UINT16, 0, 0, {0}), TWCC_BADVALUE});
    // Index 1 selects the item 1, so a valid 0 elsewhere in the list does not help.
    rows.push_back({"compression from a list", ICAP_COMPRESSION, MSG_SET, enumeration(TWTY_UINT16, 1, 0, {0, 1}),
                    TWCC_CAPUNSUPPORTED});
    // 104 items of 2 bytes are exactly 208 bytes.
    rows.push_back({"compression list of 104 items", ICAP_COMPRESSION, MSG_SET,
                    enumeration(TWTY_UINT16, 0, 0, std::vector<TW_UINT32>(104, 0)), 0});
    // One more item makes 210 bytes.
    rows.push_back({"compression list over 208 bytes", ICAP_COMPRESSION, MSG_SET,
                    enumeration(TWTY_UINT16, 0, 0, std::vector<TW_UINT32>(105, 0)), TWCC_BADVALUE});
    // The range's current value is 1, which would be unsupported if it were read; another kind is
    // accepted without looking inside.
    rows.push_back(
        {"compression: another kind accepted", ICAP_COMPRESSION, MSG_SET, range(TWTY_UINT16, 0, 1, 1, 0, 1), 0});
    rows.push_back({"planar: another kind accepted", ICAP_PLANARCHUNKY, MSG_SET, array(TWTY_UINT16, {1}), 0});

    // ICAP_FRAMES
    // No frame set: the largest area, the platen of 20400 x 28062 pixels at 2400 dpi, at 75 dpi.
    getOnly(rows, "frame", ICAP_FRAMES, frameOne(F(0), F(0), F(8, 0x7e4b), F(11, 0xae15)));
    rows.push_back({"frame has no reset", ICAP_FRAMES, MSG_RESET, {}, TWCC_BADCAP});
    // 2.5 inches times 75 give 187.5, so the stored frame keeps fractions of a pixel. The width of
    // the scan area must still be 637, because a one value does not move the area.
    rows.push_back({"one frame in inches",
                    ICAP_FRAMES,
                    MSG_SET,
                    frameOne(F(1), F(1), F(2), F(2, 32768)),
                    0,
                    {},
                    nullptr,
                    field([](DS& ds) {
                        // Kept in pixels at the X resolution (75 dpi); the scan area is left alone.
                        EXPECT_DOUBLE_EQ(ds.mFrame.Left, 75);
                        EXPECT_DOUBLE_EQ(ds.mFrame.Bottom, 187.5);
                        EXPECT_EQ(ds.mImageWidth, 637) << "the largest area's width at 75 dpi";
                    })});
    // In pixels the stored numbers come back without any conversion, so 400.5 keeps its half.
    rows.push_back(
        {"frame in pixels", ICAP_FRAMES, MSG_GET, {}, 0, frameOne(F(10), F(20), F(300), F(400, 32768)), [](DS& ds) {
             ds.mCurMeasureUnit = TWUN_PIXELS;
             ds.mFrame = {10, 20, 300, 400.5};
         }});
    // The two resolutions differ on purpose. 3600 / 300 is 12 inches; with the Y resolution of 600
    // the bottom edge would come out as 6.
    rows.push_back({"frame in inches at the X resolution",
                    ICAP_FRAMES,
                    MSG_GET,
                    {},
                    0,
                    frameOne(F(0), F(1), F(4), F(12)),
                    [](DS& ds) {
                        ds.mXResCurrentValue = 300;
                        ds.mYResCurrentValue = 600;
                        ds.mFrame = {0, 300, 1200, 3600};
                    }});
    // At 100 dpi, 100 pixels are one inch or 2.54 cm, and 0.54 * 65536 is 35389. 200 pixels are
    // 5.08 cm, where 0.08 * 65536 rounds to 5243.
    rows.push_back({"frame in centimetres",
                    ICAP_FRAMES,
                    MSG_GET,
                    {},
                    0,
                    frameOne(F(0), F(2, 35389), F(5, 5243), F(0)),
                    [](DS& ds) {
                        ds.mCurMeasureUnit = TWUN_CENTIMETERS;
                        ds.mFrame = {0, 100, 200, 0};
                        ds.mXResCurrentValue = 100;
                    }});
    // The source converts inches, centimetres and pixels. For another unit the query fails,
    // although a set of the unit accepts it.
    rows.push_back({"no frame in picas", ICAP_FRAMES, MSG_GET, {}, TWCC_BADVALUE, {}, [](DS& ds) {
                        ds.mCurMeasureUnit = TWUN_PICAS;
                    }});
    // Shared by the frame rows below, where 300 dpi makes the platen 2550 by 3507 pixels.
    auto at300 = [](DS& ds) { ds.mXResCurrentValue = ds.mYResCurrentValue = 300; };
    // The left edge is F(-1, 32768), that is -0.5 inch, and becomes 0. The width is then 4 * 300 =
    // 1200. From top 1 to bottom 12 the height is 11 * 300 = 3300, which would end at 3600, so it
    // is cut. The second frame in the list is ignored.
    rows.push_back({"the frame example",
                    ICAP_FRAMES,
                    MSG_SET,
                    enumeration(TWTY_FRAME, 0, 0, {F(-1, 32768), F(1), F(4), F(12), F(1), F(1), F(2), F(2)}),
                    0,
                    {},
                    at300,
                    field([](DS& ds) {
                        EXPECT_DOUBLE_EQ(ds.mFrame.Left, 0) << "a negative edge becomes 0";
                        EXPECT_DOUBLE_EQ(ds.mFrame.Top, 300) << "the first frame is taken";
                        EXPECT_EQ(ds.mImageLeft, 0);
                        EXPECT_EQ(ds.mImageTop, 300);
                        EXPECT_EQ(ds.mImageWidth, 1200);
                        EXPECT_EQ(ds.mImageLength, 3207) << "3300 clipped to 3507 - 300";
                    })});
    // Top 12 * 300 = 3600 lies past 3507 and left 9 * 300 = 2700 past 2550. The starts are kept as
    // they are, and both lengths become 0 rather than negative.
    rows.push_back({"a frame that starts below the platen has no length",
                    ICAP_FRAMES,
                    MSG_SET,
                    enumeration(TWTY_FRAME, 0, 0, {F(9), F(12), F(10), F(13)}),
                    0,
                    {},
                    at300,
                    field([](DS& ds) {
                        EXPECT_EQ(ds.mImageTop, 3600);
                        EXPECT_EQ(ds.mImageLength, 0);
                        EXPECT_EQ(ds.mImageLeft, 2700);
                        EXPECT_EQ(ds.mImageWidth, 0) << "2550 wide at most";
                    })});
    // 14 * 300 = 4200 is longer than the platen's 3507, so the row passes just if the feeder's own
    // maximum is used.
    rows.push_back({"frame from the feeder",
                    ICAP_FRAMES,
                    MSG_SET,
                    enumeration(TWTY_FRAME, 0, 0, {F(0), F(0), F(8, 32768), F(14)}),
                    0,
                    {},
                    [](DS& ds) {
                        ds.mXResCurrentValue = ds.mYResCurrentValue = 300;
                        ds.mADFSupported = 1;
                        ds.mScanningMode = ds::kScanningFeeder;
                    },
                    field([](DS& ds) {
                        EXPECT_EQ(ds.mImageLength, 4200) << "the feeder is 14 inches long";
                        EXPECT_EQ(ds.mImageWidth, 2550);
                    })});
    // 2.54 cm is stored as 2 + 35389 / 65536 = 2.539993, so the top edge is 299.999 pixels and is
    // cut to 299. The width of 5.080002 cm gives slightly over 600 pixels and stays 600.
    rows.push_back({"frame in centimetres sets the area",
                    ICAP_FRAMES,
                    MSG_SET,
                    enumeration(TWTY_FRAME, 0, 0, {F(0), F(2, 35389), F(5, 5243), F(7, 40632)}),
                    0,
                    {},
                    [](DS& ds) {
                        ds.mCurMeasureUnit = TWUN_CENTIMETERS;
                        ds.mXResCurrentValue = ds.mYResCurrentValue = 300;
                    },
                    field([](DS& ds) {
                        EXPECT_EQ(ds.mImageTop, 299) << "2.54 in fixed point is a little short";
                        EXPECT_EQ(ds.mImageWidth, 600);
                        EXPECT_EQ(ds.mImageLength, 600);
                    })});
    // The width is 100.5 pixels and is cut to 100. No resolution enters the calculation in this
    // unit.
    rows.push_back({"frame in pixels sets the area",
                    ICAP_FRAMES,
                    MSG_SET,
                    enumeration(TWTY_FRAME, 0, 0, {F(10), F(20), F(110, 32768), F(220)}),
                    0,
                    {},
                    [](DS& ds) { ds.mCurMeasureUnit = TWUN_PIXELS; },
                    field([](DS& ds) {
                        EXPECT_EQ(ds.mImageLeft, 10);
                        EXPECT_EQ(ds.mImageWidth, 100);
                        EXPECT_EQ(ds.mImageLength, 200);
                    })});
    rows.push_back(
        {"frame list of another item type", ICAP_FRAMES, MSG_SET, enumeration(TWTY_UINT16, 0, 0, {1}), TWCC_BADVALUE});
    // 64 words are 16 frames of 16 bytes, exactly 256 bytes. The four edges of each frame are
    // equal, which gives an empty area and is still accepted.
    rows.push_back({"frame list of 16 frames", ICAP_FRAMES, MSG_SET,
                    enumeration(TWTY_FRAME, 0, 0, std::vector<TW_UINT32>(64, F(1))), 0});
    // 68 words are 17 frames or 272 bytes. The right edge must still be 0, as in a fresh source,
    // because the refusal comes before anything is stored.
    rows.push_back({"frame list over 256 bytes",
                    ICAP_FRAMES,
                    MSG_SET,
                    enumeration(TWTY_FRAME, 0, 0, std::vector<TW_UINT32>(68, F(1))),
                    TWCC_BADVALUE,
                    {},
                    nullptr,
                    field([](DS& ds) { EXPECT_DOUBLE_EQ(ds.mFrame.Right, 0); })});
    // The range carries a frame type, but ranges are not read for this capability.
    rows.push_back({"frame: another kind changes nothing",
                    ICAP_FRAMES,
                    MSG_SET,
                    range(TWTY_FRAME, 1, 2, 3, 4, 5),
                    0,
                    {},
                    nullptr,
                    field([](DS& ds) { EXPECT_DOUBLE_EQ(ds.mFrame.Right, 0); })});

    // ICAP_BRIGHTNESS, ICAP_CONTRAST
    for (TW_UINT16 cap : {ICAP_BRIGHTNESS, ICAP_CONTRAST}) {
        // Returns a reference to the field that belongs to the capability, so one set of rows can
        // read and write either of the two.
        auto value = [cap](DS& ds) -> std::int32_t& { return cap == ICAP_BRIGHTNESS ? ds.mBrightness : ds.mContrast; };
        // The lowest value travels as F(-1000, 1): negative numbers leave the source with a
        // fraction of 1. Its whole part is -1000.
        rows.push_back({"range", cap, MSG_GET, {}, 0, range(TWTY_FIX32, F(-1000, 1), F(1000), F(1), F(0), F(0))});
        // -20 leaves as F(-20, 1) in the same way as the lower end of the range.
        rows.push_back(
            {"current", cap, MSG_GETCURRENT, {}, 0, one(TWTY_FIX32, F(-20, 1)), [=](DS& ds) { value(ds) = -20; }});
        rows.push_back({"range with the current value",
                        cap,
                        MSG_GET,
                        {},
                        0,
                        range(TWTY_FIX32, F(-1000, 1), F(1000), F(1), F(0), F(300)),
                        [=](DS& ds) { value(ds) = 300; }});
        rows.push_back({"default", cap, MSG_GETDEFAULT, {}, 0, one(TWTY_FIX32, F(0)), [=](DS& ds) { value(ds) = 5; }});
        // F(-50, 32768) is -49.5, and the whole part stored is -50, because the fraction of a
        // TW_FIX32 is added upwards from the whole.
        rows.push_back(
            {"set, whole part", cap, MSG_SET, one(TWTY_FIX32, F(-50, 32768)), 0, {}, nullptr, field([=](DS& ds) {
                 EXPECT_EQ(value(ds), -50);
             })});
        // The other four words are 0, so 2000 can come from the current value alone. It lies
        // beyond the 1000 that the query reports and is stored all the same.
        rows.push_back({"set from a range, without a range check",
                        cap,
                        MSG_SET,
                        range(TWTY_FIX32, 0, 0, 0, 0, F(2000)),
                        0,
                        {},
                        nullptr,
                        field([=](DS& ds) { EXPECT_EQ(value(ds), 2000); })});
        // Index 1 selects 20; the default item 10 is not used.
        rows.push_back({"set from a list",
                        cap,
                        MSG_SET,
                        enumeration(TWTY_FIX32, 1, 0, {F(10), F(20)}),
                        0,
                        {},
                        nullptr,
                        field([=](DS& ds) { EXPECT_EQ(value(ds), 20); })});
        // Starts from 7, so neither the 3 of the array nor a reset to 0 would go unnoticed.
        rows.push_back({"another kind changes nothing",
                        cap,
                        MSG_SET,
                        array(TWTY_FIX32, {F(3)}),
                        0,
                        {},
                        [=](DS& ds) { value(ds) = 7; },
                        field([=](DS& ds) { EXPECT_EQ(value(ds), 7); })});
        rows.push_back(
            {"reset", cap, MSG_RESET, {}, 0, one(TWTY_FIX32, F(0)), [=](DS& ds) { value(ds) = 7; }, field([=](DS& ds) {
                 EXPECT_EQ(value(ds), 0);
             })});
    }

    // ICAP_THRESHOLD
    rows.push_back(
        {"threshold range", ICAP_THRESHOLD, MSG_GET, {}, 0, range(TWTY_FIX32, F(0), F(255), F(1), F(72), F(72))});
    // Three different numbers show which field fills which place: 128 is the default from the
    // device's field and 90 the current value.
    rows.push_back({"threshold range with the device's default",
                    ICAP_THRESHOLD,
                    MSG_GET,
                    {},
                    0,
                    range(TWTY_FIX32, F(0), F(255), F(1), F(128), F(90)),
                    [](DS& ds) {
                        ds.mThresholdDefault = 128;
                        ds.mThreshold = 90;
                    }});
    rows.push_back({"threshold current", ICAP_THRESHOLD, MSG_GETCURRENT, {}, 0, one(TWTY_FIX32, F(90)), [](DS& ds) {
                        ds.mThreshold = 90;
                    }});
    // The current value is 90, so the 72 answered must come from the default field.
    rows.push_back({"threshold default", ICAP_THRESHOLD, MSG_GETDEFAULT, {}, 0, one(TWTY_FIX32, F(72)), [](DS& ds) {
                        ds.mThreshold = 90;
                    }});
    rows.push_back(
        {"threshold 100", ICAP_THRESHOLD, MSG_SET, one(TWTY_FIX32, F(100)), 0, {}, nullptr, field([](DS& ds) {
             EXPECT_EQ(ds.mThreshold, 100);
         })});
    // For a host that answers question 25 the value is mirrored: 255 - 100 = 155. The row before
    // sends the same container for the generic host and expects 100.
    rows.push_back({"threshold 100 stored as 155",
                    ICAP_THRESHOLD,
                    MSG_SET,
                    one(TWTY_FIX32, F(100)),
                    0,
                    {},
                    nullptr,
                    field([](DS& ds) { EXPECT_EQ(ds.mThreshold, 155); }),
                    Host::Q25});
    rows.push_back({"threshold without a range check",
                    ICAP_THRESHOLD,
                    MSG_SET,
                    one(TWTY_FIX32, F(300)),
                    0,
                    {},
                    nullptr,
                    field([](DS& ds) { EXPECT_EQ(ds.mThreshold, 300); })});
    // A list of plain 16-bit numbers works as well as one of TW_FIX32, because the number is taken
    // as it stands.
    rows.push_back({"threshold from a list",
                    ICAP_THRESHOLD,
                    MSG_SET,
                    enumeration(TWTY_UINT16, 0, 0, {60}),
                    0,
                    {},
                    nullptr,
                    field([](DS& ds) { EXPECT_EQ(ds.mThreshold, 60); })});
    // The reset goes back to the field with the device's default, not to the 72 of a fresh source.
    rows.push_back({"threshold reset",
                    ICAP_THRESHOLD,
                    MSG_RESET,
                    {},
                    0,
                    one(TWTY_FIX32, F(128)),
                    [](DS& ds) {
                        ds.mThresholdDefault = 128;
                        ds.mThreshold = 10;
                    },
                    field([](DS& ds) { EXPECT_EQ(ds.mThreshold, 128); })});

    // ICAP_ORIENTATION and CCAP_ORIENTATION answer alike.
    for (TW_UINT16 cap : {ICAP_ORIENTATION, CCAP_ORIENTATION}) {
        // The indices are 0 for the current and the default orientation, which is the unrotated
        // one.
        rows.push_back({"orientations", cap, MSG_GET, {}, 0, enumeration(TWTY_UINT16, 0, 0, {0, 1, 2, 3})});
        // In this list the item and its index are equal, so the values 3 and 1 appear directly as
        // indices 3 and 1.
        rows.push_back({"orientations, 270 current and 90 default",
                        cap,
                        MSG_GET,
                        {},
                        0,
                        enumeration(TWTY_UINT16, 3, 1, {0, 1, 2, 3}),
                        [](DS& ds) {
                            ds.mCurOrientation = 3;
                            ds.mDefOrientation = 1;
                        }});
        rows.push_back({"orientation current", cap, MSG_GETCURRENT, {}, 0, one(TWTY_UINT16, 3), [](DS& ds) {
                            ds.mCurOrientation = 3;
                        }});
        // Just the default field is changed, and the current orientation stays 0, so a mix-up of
        // the two would show.
        rows.push_back({"orientation default", cap, MSG_GETDEFAULT, {}, 0, one(TWTY_UINT16, 1), [](DS& ds) {
                            ds.mDefOrientation = 1;
                        }});
        rows.push_back({"orientation 180", cap, MSG_SET, one(TWTY_UINT16, 2), 0, {}, nullptr, field([](DS& ds) {
                            EXPECT_EQ(ds.mCurOrientation, 2);
                        })});
        rows.push_back(
            {"orientation without a check", cap, MSG_SET, one(TWTY_UINT16, 9), 0, {}, nullptr, field([](DS& ds) {
                 EXPECT_EQ(ds.mCurOrientation, 9);
             })});
        // Follows from the row before: a 9 that was stored without a check is missing from the
        // list, so the query reports index 0xFFFFFFFF.
        rows.push_back({"an orientation that is not offered",
                        cap,
                        MSG_GET,
                        {},
                        0,
                        enumeration(TWTY_UINT16, 0xFFFFFFFF, 0, {0, 1, 2, 3}),
                        [](DS& ds) { ds.mCurOrientation = 9; }});
        // Index 1 goes to the current and index 2 to the default orientation.
        rows.push_back({"orientation from a list",
                        cap,
                        MSG_SET,
                        enumeration(TWTY_UINT16, 1, 2, {0, 1, 2}),
                        0,
                        {},
                        nullptr,
                        field([](DS& ds) {
                            EXPECT_EQ(ds.mCurOrientation, 1);
                            EXPECT_EQ(ds.mDefOrientation, 2);
                        })});
        // 33 items of 2 bytes are 66 bytes, one item over the limit.
        rows.push_back({"orientation list over 64 bytes", cap, MSG_SET,
                        enumeration(TWTY_UINT16, 0, 0, std::vector<TW_UINT32>(33, 1)), TWCC_BADVALUE});
        rows.push_back({"orientation reset",
                        cap,
                        MSG_RESET,
                        {},
                        0,
                        one(TWTY_UINT16, 0),
                        [](DS& ds) { ds.mCurOrientation = 3; },
                        field([](DS& ds) { EXPECT_EQ(ds.mCurOrientation, 0); })});
    }

    // ICAP_PHYSICALWIDTH, ICAP_PHYSICALHEIGHT
    auto unit = [](int u, int mode = 0) {
        // Mode 1 is the feeder, and then the device must also have one, so the second field
        // follows from the mode.
        return [=](DS& ds) {
            ds.mCurMeasureUnit = static_cast<std::int16_t>(u);
            ds.mADFSupported = mode == 1 ? 1 : 0;
            ds.mScanningMode = static_cast<std::int16_t>(mode);
        };
    };
    // The reset stands in the same loop as the queries because it is answered as a query; nothing
    // about the physical size can be changed.
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_RESET}) {
        rows.push_back({"width in inches", ICAP_PHYSICALWIDTH, msg, {}, 0, one(TWTY_FIX32, F(8, 32768))});
        // 8.5 inches are 21.59 cm, and 0.59 * 65536 is 38666.
        rows.push_back({"width in centimetres",
                        ICAP_PHYSICALWIDTH,
                        msg,
                        {},
                        0,
                        one(TWTY_FIX32, F(21, 38666)),
                        unit(TWUN_CENTIMETERS)});
        // The pixels are those of the optical resolution, 8.5 * 2400, and not those of the current
        // one.
        rows.push_back(
            {"width in pixels", ICAP_PHYSICALWIDTH, msg, {}, 0, one(TWTY_FIX32, F(20400)), unit(TWUN_PIXELS)});
        rows.push_back({"no width in points", ICAP_PHYSICALWIDTH, msg, {}, TWCC_BADVALUE, {}, unit(TWUN_POINTS)});
        // 28062 / 2400 is 11.6925 inches, and 0.6925 * 65536 rounds to 45384.
        rows.push_back({"height in inches", ICAP_PHYSICALHEIGHT, msg, {}, 0, one(TWTY_FIX32, F(11, 45384))});
        // 11.6925 inches are 29.69895 cm, and 0.69895 * 65536 rounds to 45806.
        rows.push_back({"height in centimetres",
                        ICAP_PHYSICALHEIGHT,
                        msg,
                        {},
                        0,
                        one(TWTY_FIX32, F(29, 45806)),
                        unit(TWUN_CENTIMETERS)});
        rows.push_back(
            {"height in pixels", ICAP_PHYSICALHEIGHT, msg, {}, 0, one(TWTY_FIX32, F(28062)), unit(TWUN_PIXELS)});
        rows.push_back(
            {"feeder height in inches", ICAP_PHYSICALHEIGHT, msg, {}, 0, one(TWTY_FIX32, F(14)), unit(TWUN_INCHES, 1)});
        // 14 inches at 2400 dpi are 33600 pixels, more than the 16-bit whole part can hold. The
        // answer is the largest TW_FIX32 instead of a number that has wrapped to a negative one.
        rows.push_back({"feeder height in pixels saturates",
                        ICAP_PHYSICALHEIGHT,
                        msg,
                        {},
                        0,
                        one(TWTY_FIX32, F(32767, 65535)),
                        unit(TWUN_PIXELS, 1)});
    }
    rows.push_back({"width is read only", ICAP_PHYSICALWIDTH, MSG_SET, one(TWTY_FIX32, F(1)), TWCC_BADCAP});
    rows.push_back({"height is read only", ICAP_PHYSICALHEIGHT, MSG_SET, one(TWTY_FIX32, F(1)), TWCC_BADCAP});

    // ICAP_PIXELFLAVOR
    all3(rows, "pixel flavour", ICAP_PIXELFLAVOR, one(TWTY_UINT16, 0));
    rows.push_back({"pixel flavour current", ICAP_PIXELFLAVOR, MSG_GETCURRENT, {}, 0, one(TWTY_UINT16, 1), [](DS& ds) {
                        ds.mPixelFlavor = 1;
                    }});
    // The field holds 1 while the default answered is 0, so the default does not follow the
    // setting.
    rows.push_back({"pixel flavour default", ICAP_PIXELFLAVOR, MSG_GETDEFAULT, {}, 0, one(TWTY_UINT16, 0), [](DS& ds) {
                        ds.mPixelFlavor = 1;
                    }});
    // The two hosts differ in the transfer-ready state alone: there the gate refuses the generic
    // host and lets the other one through, and the check on the field runs for it.
    for (Host host : {Host::Generic, Host::Q14}) {
        rows.push_back({"pixel flavour 1",
                        ICAP_PIXELFLAVOR,
                        MSG_SET,
                        one(TWTY_UINT16, 1),
                        0,
                        {},
                        nullptr,
                        field([](DS& ds) { EXPECT_EQ(ds.mPixelFlavor, 1); }),
                        host});
        rows.push_back({"pixel flavour reset",
                        ICAP_PIXELFLAVOR,
                        MSG_RESET,
                        {},
                        0,
                        one(TWTY_UINT16, 0),
                        [](DS& ds) { ds.mPixelFlavor = 1; },
                        field([](DS& ds) { EXPECT_EQ(ds.mPixelFlavor, 0); }),
                        host});
    }
    // Index 1 selects the item 1, which differs from the start value.
    rows.push_back({"pixel flavour from a list",
                    ICAP_PIXELFLAVOR,
                    MSG_SET,
                    enumeration(TWTY_UINT16, 1, 0, {0, 1}),
                    0,
                    {},
                    nullptr,
                    field([](DS& ds) { EXPECT_EQ(ds.mPixelFlavor, 1); })});
    // The same host as in the rows above, but with the units. In the transfer-ready state the gate
    // must refuse this one, which shows that the exception does not open the other settings.
    rows.push_back({"only the pixel flavour and the calibration change late",
                    ICAP_UNITS,
                    MSG_SET,
                    one(TWTY_UINT16, 1),
                    0,
                    {},
                    nullptr,
                    nullptr,
                    Host::Q14});

    // ICAP_PIXELTYPE
    rows.push_back({"pixel types", ICAP_PIXELTYPE, MSG_GET, {}, 0, enumeration(TWTY_UINT16, 2, 2, {0, 1, 2})});
    rows.push_back({"pixel type current", ICAP_PIXELTYPE, MSG_GETCURRENT, {}, 0, one(TWTY_UINT16, 1), [](DS& ds) {
                        ds.mCurPixelType = TWPT_GRAY;
                    }});
    // Writes the default field, whose start value is RGB, so the 0 answered proves that the field
    // is read.
    rows.push_back({"pixel type default", ICAP_PIXELTYPE, MSG_GETDEFAULT, {}, 0, one(TWTY_UINT16, 0), [](DS& ds) {
                        ds.mDefPixelType = TWPT_BW;
                    }});
    // Type 4 is not in the list, hence index 0xFFFFFFFF for the current type, while the default
    // still points at RGB.
    rows.push_back({"a pixel type that is not offered",
                    ICAP_PIXELTYPE,
                    MSG_GET,
                    {},
                    0,
                    enumeration(TWTY_UINT16, 0xFFFFFFFF, 2, {0, 1, 2}),
                    [](DS& ds) { ds.mCurPixelType = 4; }});
    // The current depth is 8 from the start and stays so, because gray sets the default depth
    // alone.
    rows.push_back({"gray", ICAP_PIXELTYPE, MSG_SET, one(TWTY_UINT16, TWPT_GRAY), 0, {}, nullptr, field([](DS& ds) {
                        EXPECT_EQ(ds.mCurPixelType, TWPT_GRAY);
                        EXPECT_EQ(ds.mSamplesPerPixel, 1);
                        EXPECT_EQ(ds.mDefBitDepth, 8);
                        EXPECT_EQ(ds.mCurBitDepth, 8);
                    })});
    rows.push_back(
        {"black and white", ICAP_PIXELTYPE, MSG_SET, one(TWTY_UINT16, TWPT_BW), 0, {}, nullptr, field([](DS& ds) {
             EXPECT_EQ(ds.mCurPixelType, TWPT_BW);
             EXPECT_EQ(ds.mSamplesPerPixel, 1);
             EXPECT_EQ(ds.mCurBitDepth, 1);
             EXPECT_EQ(ds.mDefBitDepth, 1);
         })});
    // Starts from the state that black and white leaves behind, so the three samples and the
    // default depth have to be set anew.
    rows.push_back({"RGB",
                    ICAP_PIXELTYPE,
                    MSG_SET,
                    one(TWTY_UINT16, TWPT_RGB),
                    0,
                    {},
                    [](DS& ds) {
                        ds.mCurPixelType = TWPT_BW;
                        ds.mSamplesPerPixel = 1;
                        ds.mDefBitDepth = 1;
                    },
                    field([](DS& ds) {
                        EXPECT_EQ(ds.mSamplesPerPixel, 3);
                        EXPECT_EQ(ds.mDefBitDepth, 8);
                    })});
    // Both switches are needed for this rule. The stored type is gray and not the one requested,
    // and the set still succeeds.
    rows.push_back({"black and white in a multi-page push scan stays gray",
                    ICAP_PIXELTYPE,
                    MSG_SET,
                    one(TWTY_UINT16, TWPT_BW),
                    0,
                    {},
                    [](DS& ds) {
                        ds.mMultiPage = 1;
                        ds.mPullPush = 1;
                    },
                    field([](DS& ds) {
                        EXPECT_EQ(ds.mCurPixelType, TWPT_GRAY);
                        EXPECT_EQ(ds.mSamplesPerPixel, 1);
                        EXPECT_EQ(ds.mCurBitDepth, 8);
                    })});
    // Index 1 is gray and index 0 black and white. The samples follow the current type, not the
    // default.
    rows.push_back({"pixel type from a list",
                    ICAP_PIXELTYPE,
                    MSG_SET,
                    enumeration(TWTY_UINT16, 1, 0, {0, 1, 2}),
                    0,
                    {},
                    nullptr,
                    field([](DS& ds) {
                        EXPECT_EQ(ds.mCurPixelType, TWPT_GRAY);
                        EXPECT_EQ(ds.mDefPixelType, TWPT_BW);
                        EXPECT_EQ(ds.mSamplesPerPixel, 1);
                    })});
    // The three samples are those of a fresh source in RGB: a type without a case of its own
    // leaves them as they were.
    rows.push_back({"a foreign pixel type is stored",
                    ICAP_PIXELTYPE,
                    MSG_SET,
                    one(TWTY_UINT16, 4),
                    0,
                    {},
                    nullptr,
                    field([](DS& ds) {
                        EXPECT_EQ(ds.mCurPixelType, 4);
                        EXPECT_EQ(ds.mSamplesPerPixel, 3) << "no dependants for it";
                    })});
    // Sets the samples to 0 first, a number that no type has. The 3 afterwards shows that the
    // dependent fields are worked out again even though the type was not read.
    rows.push_back({"pixel type: another kind keeps the type",
                    ICAP_PIXELTYPE,
                    MSG_SET,
                    range(TWTY_UINT16, 0, 2, 1, 2, 0),
                    0,
                    {},
                    [](DS& ds) { ds.mSamplesPerPixel = 0; },
                    field([](DS& ds) {
                        EXPECT_EQ(ds.mCurPixelType, TWPT_RGB);
                        EXPECT_EQ(ds.mSamplesPerPixel, 3) << "the dependants follow the type in force";
                    })});
    // The list has the items 0 to 2, so index 3 is the first one outside.
    rows.push_back({"pixel type list with its index outside",
                    ICAP_PIXELTYPE,
                    MSG_SET,
                    enumeration(TWTY_UINT16, 3, 0, {0, 1, 2}),
                    TWCC_BADVALUE,
                    {},
                    nullptr,
                    field([](DS& ds) { EXPECT_EQ(ds.mCurPixelType, TWPT_RGB); })});
    // 0x10000 cut to 16 bits would be 0 and look valid. The row passes just because the full
    // 32-bit index is compared with the count.
    rows.push_back({"pixel type list with its default outside", ICAP_PIXELTYPE, MSG_SET,
                    enumeration(TWTY_UINT16, 0, 0x10000, {0, 1, 2}), TWCC_BADVALUE});
    // 73 items of 2 bytes are 146 bytes, one item over the limit.
    rows.push_back({"pixel type list over 144 bytes", ICAP_PIXELTYPE, MSG_SET,
                    enumeration(TWTY_UINT16, 0, 0, std::vector<TW_UINT32>(73, 1)), TWCC_BADVALUE});
    // A reset is not a set of RGB: the samples and the depth remain as black and white left them.
    rows.push_back({"pixel type reset",
                    ICAP_PIXELTYPE,
                    MSG_RESET,
                    {},
                    0,
                    one(TWTY_UINT16, 2),
                    [](DS& ds) {
                        ds.mCurPixelType = TWPT_BW;
                        ds.mSamplesPerPixel = 1;
                        ds.mCurBitDepth = 1;
                    },
                    field([](DS& ds) {
                        EXPECT_EQ(ds.mCurPixelType, TWPT_RGB);
                        EXPECT_EQ(ds.mSamplesPerPixel, 1) << "not touched";
                        EXPECT_EQ(ds.mCurBitDepth, 1);
                    })});

    // ICAP_UNITS
    rows.push_back({"units", ICAP_UNITS, MSG_GET, {}, 0, enumeration(TWTY_UINT16, 0, 0, {0, 1, 5})});
    // Pixels have the value 5 but stand at index 2, so here the index and the value differ.
    rows.push_back(
        {"units, pixels current", ICAP_UNITS, MSG_GET, {}, 0, enumeration(TWTY_UINT16, 2, 0, {0, 1, 5}), [](DS& ds) {
             ds.mCurMeasureUnit = TWUN_PIXELS;
         }});
    rows.push_back({"unit current", ICAP_UNITS, MSG_GETCURRENT, {}, 0, one(TWTY_UINT16, 5), [](DS& ds) {
                        ds.mCurMeasureUnit = TWUN_PIXELS;
                    }});
    rows.push_back({"unit default", ICAP_UNITS, MSG_GETDEFAULT, {}, 0, one(TWTY_UINT16, 0), [](DS& ds) {
                        ds.mCurMeasureUnit = TWUN_PIXELS;
                    }});
    rows.push_back({"centimetres", ICAP_UNITS, MSG_SET, one(TWTY_UINT16, 1), 0, {}, nullptr, field([](DS& ds) {
                        EXPECT_EQ(ds.mCurMeasureUnit, 1);
                    })});
    // Stored although the query does not list it; the frame and the physical size then fail for
    // this unit.
    rows.push_back(
        {"picas without a check", ICAP_UNITS, MSG_SET, one(TWTY_UINT16, 2), 0, {}, nullptr, field([](DS& ds) {
             EXPECT_EQ(ds.mCurMeasureUnit, 2);
         })});
    // Index 2 is the value 5 and index 1 the value 1. Storing the indices instead of the items
    // would be noticed.
    rows.push_back({"units from a list",
                    ICAP_UNITS,
                    MSG_SET,
                    enumeration(TWTY_UINT16, 2, 1, {0, 1, 5}),
                    0,
                    {},
                    nullptr,
                    field([](DS& ds) {
                        EXPECT_EQ(ds.mCurMeasureUnit, 5);
                        EXPECT_EQ(ds.mDefMeasureUnit, 1);
                    })});
    rows.push_back({"unit list of 96 bytes", ICAP_UNITS, MSG_SET,
                    enumeration(TWTY_UINT16, 0, 0, std::vector<TW_UINT32>(48, 5)), 0});
    // 49 items of 2 bytes are 98 bytes.
    rows.push_back({"unit list over 96 bytes", ICAP_UNITS, MSG_SET,
                    enumeration(TWTY_UINT16, 0, 0, std::vector<TW_UINT32>(49, 5)), TWCC_BADVALUE});
    // The range's current value is 5, so an unchanged 0 shows that it was not read.
    rows.push_back({"units: another kind changes nothing",
                    ICAP_UNITS,
                    MSG_SET,
                    range(TWTY_UINT16, 0, 5, 1, 0, 5),
                    0,
                    {},
                    nullptr,
                    field([](DS& ds) { EXPECT_EQ(ds.mCurMeasureUnit, 0); })});
    rows.push_back({"unit reset",
                    ICAP_UNITS,
                    MSG_RESET,
                    {},
                    0,
                    one(TWTY_UINT16, 0),
                    [](DS& ds) { ds.mCurMeasureUnit = 5; },
                    field([](DS& ds) { EXPECT_EQ(ds.mCurMeasureUnit, 0); })});

    // ICAP_XFERMECH
    rows.push_back({"transfer mechanisms", ICAP_XFERMECH, MSG_GET, {}, 0, enumeration(TWTY_UINT16, 1, 1, {0, 2})});
    // The host that answers question 12 has file transfer, so 3 is added at the end and the
    // indices stay the same.
    rows.push_back({"transfer mechanisms with file transfer",
                    ICAP_XFERMECH,
                    MSG_GET,
                    {},
                    0,
                    enumeration(TWTY_UINT16, 1, 1, {0, 2, 3}),
                    nullptr,
                    nullptr,
                    Host::Q12});
    // The current index moves to 0, and the default stays at memory transfer.
    rows.push_back(
        {"native transfer current", ICAP_XFERMECH, MSG_GET, {}, 0, enumeration(TWTY_UINT16, 0, 1, {0, 2}), [](DS& ds) {
             ds.mTransferMode = TWSX_NATIVE;
         }});
    rows.push_back(
        {"transfer mechanism current", ICAP_XFERMECH, MSG_GETCURRENT, {}, 0, one(TWTY_UINT16, 0), [](DS& ds) {
             ds.mTransferMode = TWSX_NATIVE;
         }});
    rows.push_back(
        {"transfer mechanism default", ICAP_XFERMECH, MSG_GETDEFAULT, {}, 0, one(TWTY_UINT16, 2), [](DS& ds) {
             ds.mTransferMode = TWSX_NATIVE;
         }});
    rows.push_back({"native transfer", ICAP_XFERMECH, MSG_SET, one(TWTY_UINT16, 0), 0, {}, nullptr, field([](DS& ds) {
                        EXPECT_EQ(ds.mTransferMode, 0);
                    })});
    // The same value as in the next row, but the generic host has no file transfer. The mode must
    // remain 2.
    rows.push_back({"file transfer refused",
                    ICAP_XFERMECH,
                    MSG_SET,
                    one(TWTY_UINT16, 3),
                    TWCC_BADVALUE,
                    {},
                    nullptr,
                    field([](DS& ds) { EXPECT_EQ(ds.mTransferMode, 2); })});
    rows.push_back({"file transfer for its host",
                    ICAP_XFERMECH,
                    MSG_SET,
                    one(TWTY_UINT16, 3),
                    0,
                    {},
                    nullptr,
                    field([](DS& ds) { EXPECT_EQ(ds.mTransferMode, 3); }),
                    Host::Q12});
    rows.push_back({"transfer mechanism 1 refused", ICAP_XFERMECH, MSG_SET, one(TWTY_UINT16, 1), TWCC_BADVALUE});
    // The current item 1 is refused, so the default item 2 is tried and taken. The setup puts 0 in
    // the field, because 2 is also the start value.
    rows.push_back({"a list whose current item is not accepted takes its default",
                    ICAP_XFERMECH,
                    MSG_SET,
                    enumeration(TWTY_UINT16, 0, 1, {1, 2}),
                    0,
                    {},
                    [](DS& ds) { ds.mTransferMode = 0; },
                    field([](DS& ds) { EXPECT_EQ(ds.mTransferMode, 2); })});
    // With bytes, index 1 lies one byte and not two after the start of the items. The item found
    // there is 0.
    rows.push_back({"a list of bytes",
                    ICAP_XFERMECH,
                    MSG_SET,
                    enumeration(TWTY_UINT8, 1, 1, {2, 0}),
                    0,
                    {},
                    nullptr,
                    field([](DS& ds) { EXPECT_EQ(ds.mTransferMode, 0); })});
    // The item 0 would be accepted in a 16-bit list, so the item type alone is the reason for the
    // refusal.
    rows.push_back(
        {"a list of 32-bit items refused", ICAP_XFERMECH, MSG_SET, enumeration(TWTY_UINT32, 0, 0, {0}), TWCC_BADVALUE});
    // 1 is not supported and 3 needs file transfer, which this host has not. Neither the current
    // nor the default item can be used.
    rows.push_back({"a list without an accepted item", ICAP_XFERMECH, MSG_SET, enumeration(TWTY_UINT16, 0, 1, {1, 3}),
                    TWCC_BADVALUE});
    // A range is not ignored here but selects memory transfer. The range's own current value is 0,
    // the same as the field before, so the 2 cannot come from it.
    rows.push_back({"another kind sets memory transfer",
                    ICAP_XFERMECH,
                    MSG_SET,
                    range(TWTY_UINT16, 0, 3, 1, 0, 0),
                    0,
                    {},
                    [](DS& ds) { ds.mTransferMode = 0; },
                    field([](DS& ds) { EXPECT_EQ(ds.mTransferMode, 2); })});
    rows.push_back({"transfer mechanism reset",
                    ICAP_XFERMECH,
                    MSG_RESET,
                    {},
                    0,
                    one(TWTY_UINT16, 2),
                    [](DS& ds) { ds.mTransferMode = 0; },
                    field([](DS& ds) { EXPECT_EQ(ds.mTransferMode, 2); })});

    // ICAP_IMAGEFILEFORMAT
    all3(rows, "file format", ICAP_IMAGEFILEFORMAT, one(TWTY_UINT16, 8));
    // 0 is TIFF and 8 is SPIFF, which a fresh source has.
    rows.push_back(
        {"file format current", ICAP_IMAGEFILEFORMAT, MSG_GETCURRENT, {}, 0, one(TWTY_UINT16, 0), [](DS& ds) {
             ds.mFileFormat = 0;
         }});
    rows.push_back(
        {"file format default", ICAP_IMAGEFILEFORMAT, MSG_GETDEFAULT, {}, 0, one(TWTY_UINT16, 8), [](DS& ds) {
             ds.mFileFormat = 0;
         }});
    rows.push_back(
        {"file format without file transfer", ICAP_IMAGEFILEFORMAT, MSG_SET, one(TWTY_UINT16, 8), TWCC_BADVALUE});
    // The values in the range are valid, but the test for file transfer comes before the kind is
    // looked at.
    rows.push_back({"file format of another kind without file transfer", ICAP_IMAGEFILEFORMAT, MSG_SET,
                    range(TWTY_UINT16, 0, 8, 8, 8, 8), TWCC_BADVALUE});
    rows.push_back({"TIFF",
                    ICAP_IMAGEFILEFORMAT,
                    MSG_SET,
                    one(TWTY_UINT16, 0),
                    0,
                    {},
                    nullptr,
                    field([](DS& ds) { EXPECT_EQ(ds.mFileFormat, 0); }),
                    Host::Q12});
    // The host has file transfer, so the value 4 itself is what is refused: TIFF and SPIFF are the
    // formats accepted.
    rows.push_back({"JFIF refused",
                    ICAP_IMAGEFILEFORMAT,
                    MSG_SET,
                    one(TWTY_UINT16, 4),
                    TWCC_BADVALUE,
                    {},
                    nullptr,
                    nullptr,
                    Host::Q12});
    // 4 is refused and the default item 0 taken. The items are signed 16-bit numbers here, one of
    // the four list types that are read.
    rows.push_back({"file format from a list's default",
                    ICAP_IMAGEFILEFORMAT,
                    MSG_SET,
                    enumeration(TWTY_INT16, 0, 1, {4, 0}),
                    0,
                    {},
                    nullptr,
                    field([](DS& ds) { EXPECT_EQ(ds.mFileFormat, 0); }),
                    Host::Q12});
    // As with the transfer mechanism, another kind selects the preset and ignores the item 0 in
    // the array.
    rows.push_back({"file format: another kind sets 8",
                    ICAP_IMAGEFILEFORMAT,
                    MSG_SET,
                    array(TWTY_UINT16, {0}),
                    0,
                    {},
                    [](DS& ds) { ds.mFileFormat = 0; },
                    field([](DS& ds) { EXPECT_EQ(ds.mFileFormat, 8); }),
                    Host::Q12});
    // Runs for the generic host: unlike the set, the reset does not ask for file transfer.
    rows.push_back({"file format reset",
                    ICAP_IMAGEFILEFORMAT,
                    MSG_RESET,
                    {},
                    0,
                    one(TWTY_UINT16, 8),
                    [](DS& ds) { ds.mFileFormat = 0; },
                    field([](DS& ds) { EXPECT_EQ(ds.mFileFormat, 8); })});

    // Native and optical resolutions.
    getOnly(rows, "native X resolution", ICAP_XNATIVERESOLUTION, one(TWTY_FIX32, F(2400)));
    getOnly(rows, "native Y resolution", ICAP_YNATIVERESOLUTION, one(TWTY_FIX32, F(2400)));
    readOnly(rows, "native X resolution", ICAP_XNATIVERESOLUTION);
    readOnly(rows, "native Y resolution", ICAP_YNATIVERESOLUTION);
    // The native resolution is read from the device's maximum and is not a constant, so doubling
    // the field doubles the answer.
    rows.push_back({"maximum resolution", ICAP_YNATIVERESOLUTION, MSG_GET, {}, 0, one(TWTY_FIX32, F(4800)), [](DS& ds) {
                        ds.mMaximumYRes = 4800;
                    }});

    // ICAP_XRESOLUTION, ICAP_YRESOLUTION
    for (bool x : {true, false}) {
        // Both axes go through the same rows. The accessors below pick the field that belongs to
        // the axis, so a setter that wrote to the other axis would fail its check.
        const TW_UINT16 cap = x ? ICAP_XRESOLUTION : ICAP_YRESOLUTION;
        auto cur = [x](DS& ds) -> std::int32_t& { return x ? ds.mXResCurrentValue : ds.mYResCurrentValue; };
        auto def = [x](DS& ds) -> std::int32_t& { return x ? ds.mXResDefaultValue : ds.mYResDefaultValue; };
        auto length = [x](DS& ds) -> std::int32_t& { return x ? ds.mImageWidth : ds.mImageLength; };
        // Used for the query of a fresh source and for the answer of a reset, which must be the
        // same range.
        const Box defaults = range(TWTY_FIX32, F(25), F(9600), F(1), F(75), F(75));
        rows.push_back({"resolutions", cap, MSG_GET, {}, 0, defaults});
        rows.push_back({"resolution current", cap, MSG_GETCURRENT, {}, 0, one(TWTY_FIX32, F(300)), [=](DS& ds) {
                            cur(ds) = 300;
                        }});
        rows.push_back(
            {"resolution default", cap, MSG_GETDEFAULT, {}, 0, one(TWTY_FIX32, F(75)), [=](DS& ds) { cur(ds) = 300; }});
        // 8.5 inches at 300 dpi are 2550 pixels, and 11.6925 inches are 3507.75, cut to 3507. A
        // set of the resolution thus also resets the length of the scan area on its axis.
        rows.push_back({"300 dpi", cap, MSG_SET, one(TWTY_FIX32, F(300)), 0, {}, nullptr, field([=](DS& ds) {
                            EXPECT_EQ(cur(ds), 300);
                            EXPECT_EQ(length(ds), x ? 2550 : 3507) << "the platen at 300 dpi";
                        })});
        // The five numbers go to five fields and the last one, 600, becomes current. The five are
        // checked, except that 50 serves as both minimum and step.
        rows.push_back({"a resolution range replaces the range",
                        cap,
                        MSG_SET,
                        range(TWTY_FIX32, F(50), F(1200), F(50), F(150), F(600)),
                        0,
                        {},
                        nullptr,
                        field([=](DS& ds) {
                            EXPECT_EQ(cur(ds), 600);
                            EXPECT_EQ(def(ds), 150);
                            EXPECT_EQ(x ? ds.mXResMinValue : ds.mYResMinValue, 50);
                            EXPECT_EQ(x ? ds.mXResMaxValue : ds.mYResMaxValue, 1200);
                            EXPECT_EQ(x ? ds.mXResStepSize : ds.mYResStepSize, 50);
                        })});
        // The fields are written directly, so this row tests the query on its own, without
        // depending on the set above.
        rows.push_back({"the replaced range is reported",
                        cap,
                        MSG_GET,
                        {},
                        0,
                        range(TWTY_FIX32, F(50), F(1200), F(50), F(150), F(600)),
                        [=](DS& ds) {
                            if (x) {
                                ds.mXResMinValue = 50, ds.mXResMaxValue = 1200, ds.mXResStepSize = 50;
                            } else {
                                ds.mYResMinValue = 50, ds.mYResMaxValue = 1200, ds.mYResStepSize = 50;
                            }
                            def(ds) = 150;
                            cur(ds) = 600;
                        }});
        // Beyond the reported range the scan could not be made: refused, the resolution in force stays.
        for (const auto& [what, box] :
             {std::pair<const char*, Box>{"9601 dpi", one(TWTY_FIX32, F(9601))},
              {"24 dpi", one(TWTY_FIX32, F(24))},
              {"a range up to 20000 dpi", range(TWTY_FIX32, F(25), F(20000), F(1), F(75), F(75))},
              {"a range from 10 dpi", range(TWTY_FIX32, F(10), F(600), F(1), F(75), F(75))},
              {"a current outside its range", range(TWTY_FIX32, F(50), F(600), F(1), F(75), F(1200))},
              {"a list beyond the range", enumeration(TWTY_FIX32, 1, 0, {F(150), F(12000)})}})
            rows.push_back({std::string("resolution refused: ") + what,
                            cap,
                            MSG_SET,
                            box,
                            TWCC_BADVALUE,
                            {},
                            [=](DS& ds) { cur(ds) = 300; },
                            field([=](DS& ds) {
                                // The setup puts 300 in the field, different from the start value,
                                // so it is clear that the old value stays and is not replaced by
                                // 75. The maximum is checked too, because two of the boxes bring
                                // one of their own.
                                EXPECT_EQ(cur(ds), 300);
                                EXPECT_EQ(x ? ds.mXResMaxValue : ds.mYResMaxValue, 9600);
                            })});
        // The upper end of the range is itself accepted; 9601 above is the first value that is
        // not.
        rows.push_back({"a resolution of 9600 dpi, the range's end",
                        cap,
                        MSG_SET,
                        one(TWTY_FIX32, F(9600)),
                        0,
                        {},
                        nullptr,
                        field([=](DS& ds) { EXPECT_EQ(cur(ds), 9600); })});
        // Index 1 makes 1200 current, and index 0 makes 150 the default.
        rows.push_back({"resolution from a list",
                        cap,
                        MSG_SET,
                        enumeration(TWTY_FIX32, 1, 0, {F(150), F(1200)}),
                        0,
                        {},
                        nullptr,
                        field([=](DS& ds) {
                            EXPECT_EQ(cur(ds), 1200);
                            EXPECT_EQ(def(ds), 150);
                        })});
        // The length of the scan area must be that of a fresh source, 637 or 876 pixels at 75 dpi,
        // and not one worked out from 200 or 0.
        rows.push_back({"resolution 0 refused, the previous one stays",
                        cap,
                        MSG_SET,
                        one(TWTY_FIX32, F(0)),
                        TWCC_BADVALUE,
                        {},
                        [=](DS& ds) { cur(ds) = 200; },
                        field([=](DS& ds) {
                            EXPECT_EQ(cur(ds), 200);
                            EXPECT_EQ(length(ds), cap == ICAP_XRESOLUTION ? 637 : 876) << "the largest area";
                        })});
        rows.push_back({"negative resolution refused",
                        cap,
                        MSG_SET,
                        one(TWTY_FIX32, F(-300)),
                        TWCC_BADVALUE,
                        {},
                        nullptr,
                        field([=](DS& ds) { EXPECT_EQ(cur(ds), 75); })});
        // The rest of the range is valid. The default must still be 75, which shows that no part
        // of a refused range is stored.
        rows.push_back({"a range with current 0 changes nothing",
                        cap,
                        MSG_SET,
                        range(TWTY_FIX32, F(50), F(1200), F(50), F(150), F(0)),
                        TWCC_BADVALUE,
                        {},
                        nullptr,
                        field([=](DS& ds) { EXPECT_EQ(def(ds), 75); })});
        rows.push_back({"resolution of another kind", cap, MSG_SET, array(TWTY_FIX32, {F(300)}), TWCC_BADVALUE});
        // A resolution in a list takes 4 bytes, so 21 items are 84 bytes and one more than the
        // limit allows.
        rows.push_back({"resolution list over 80 bytes", cap, MSG_SET,
                        enumeration(TWTY_FIX32, 0, 0, std::vector<TW_UINT32>(21, F(300))), TWCC_BADVALUE});
        // The default is changed in the setup as well, because a reset has to bring back the whole
        // range and not just the current value.
        rows.push_back({"resolution reset",
                        cap,
                        MSG_RESET,
                        {},
                        0,
                        defaults,
                        [=](DS& ds) {
                            cur(ds) = 600;
                            def(ds) = 150;
                        },
                        field([=](DS& ds) {
                            EXPECT_EQ(cur(ds), 75);
                            EXPECT_EQ(def(ds), 75);
                        })});
    }

    // ICAP_XSCALING, ICAP_YSCALING
    for (bool x : {true, false}) {
        const TW_UINT16 cap = x ? ICAP_XSCALING : ICAP_YSCALING;
        // The scaling is a float, so the checks compare with EXPECT_FLOAT_EQ and not by equality.
        auto scaling = [x](DS& ds) -> float& { return x ? ds.mXScaling : ds.mYScaling; };
        // In fixed point 16384 / 65536 is 0.25 and 655 / 65536 is just under 0.01, the step.
        rows.push_back(
            {"scaling range", cap, MSG_GET, {}, 0, range(TWTY_FIX32, F(0, 16384), F(4), F(0, 655), F(1), F(1))});
        rows.push_back({"scaling current", cap, MSG_GETCURRENT, {}, 0, one(TWTY_FIX32, F(2, 32768)), [=](DS& ds) {
                            scaling(ds) = 2.5f;
                        }});
        rows.push_back({"scaling default", cap, MSG_GETDEFAULT, {}, 0, one(TWTY_FIX32, F(1)), [=](DS& ds) {
                            scaling(ds) = 2.5f;
                        }});
        rows.push_back({"scaling 4.0", cap, MSG_SET, one(TWTY_FIX32, F(4)), 0, {}, nullptr, field([=](DS& ds) {
                            EXPECT_FLOAT_EQ(scaling(ds), 4.0f);
                        })});
        // The lower end is accepted; 0.25 can be written exactly in fixed point, so no rounding
        // decides here.
        rows.push_back({"scaling 0.25", cap, MSG_SET, one(TWTY_FIX32, F(0, 16384)), 0, {}, nullptr, field([=](DS& ds) {
                            EXPECT_FLOAT_EQ(scaling(ds), 0.25f);
                        })});
        // 655 / 65536 makes the value 4.00999, just past the upper end. The scaling must keep its
        // start value 1.
        rows.push_back({"scaling 4.01 refused",
                        cap,
                        MSG_SET,
                        one(TWTY_FIX32, F(4, 655)),
                        TWCC_BADVALUE,
                        {},
                        nullptr,
                        field([=](DS& ds) { EXPECT_FLOAT_EQ(scaling(ds), 1.0f); })});
        // From a range the fraction is kept, unlike in the list of the next row.
        rows.push_back({"scaling from a range",
                        cap,
                        MSG_SET,
                        range(TWTY_FIX32, 0, 0, 0, 0, F(1, 32768)),
                        0,
                        {},
                        nullptr,
                        field([=](DS& ds) { EXPECT_FLOAT_EQ(scaling(ds), 1.5f); })});
        rows.push_back({"scaling from a list takes the whole part",
                        cap,
                        MSG_SET,
                        enumeration(TWTY_FIX32, 0, 0, {F(2, 32768)}),
                        0,
                        {},
                        nullptr,
                        field([=](DS& ds) { EXPECT_FLOAT_EQ(scaling(ds), 2.0f); })});
        // The whole part of 0.5 is 0, which lies below 0.25, so the set is refused although 0.5
        // would be accepted as a one value.
        rows.push_back({"scaling 0.5 from a list is 0", cap, MSG_SET, enumeration(TWTY_FIX32, 0, 0, {F(0, 32768)}),
                        TWCC_BADVALUE});
        // The array's item is a valid 1, but it is not read.
        rows.push_back({"scaling of another kind counts as 0", cap, MSG_SET, array(TWTY_FIX32, {F(1)}), TWCC_BADVALUE});
        rows.push_back({"scaling reset",
                        cap,
                        MSG_RESET,
                        {},
                        0,
                        one(TWTY_FIX32, F(1)),
                        [=](DS& ds) { scaling(ds) = 3.0f; },
                        field([=](DS& ds) { EXPECT_FLOAT_EQ(scaling(ds), 1.0f); })});
    }

    // ICAP_LIGHTPATH
    all3(rows, "reflective", ICAP_LIGHTPATH, one(TWTY_UINT16, 0));
    // Needs both fields: the device has a film unit and the source is set to it.
    auto film = [](DS& ds) {
        ds.mFAUSupported = 1;
        ds.mScanningMode = ds::kScanningFilm;
    };
    // In film mode the 1 is repeated in the high half for the generic host as well, so this
    // doubling does not depend on the host.
    rows.push_back({"transmissive in film mode", ICAP_LIGHTPATH, MSG_GET, {}, 0, one(TWTY_UINT16, 0x00010001), film});
    rows.push_back({"transmissive current in film mode",
                    ICAP_LIGHTPATH,
                    MSG_GETCURRENT,
                    {},
                    0,
                    one(TWTY_UINT16, 0x00010001),
                    film});
    // The default light path is reflective, whatever part is in use.
    rows.push_back(
        {"light path default in film mode", ICAP_LIGHTPATH, MSG_GETDEFAULT, {}, 0, one(TWTY_UINT16, 0), film});
    // Read-ahead is switched on in the setup, so the row shows that leaving film switches it off
    // again.
    rows.push_back({"reflective leaves film mode",
                    ICAP_LIGHTPATH,
                    MSG_SET,
                    one(TWTY_UINT16, 0),
                    0,
                    {},
                    [](DS& ds) {
                        ds.mFAUSupported = 1;
                        ds.mScanningMode = ds::kScanningFilm;
                        ds.mReadAhead = 1;
                    },
                    field([](DS& ds) {
                        EXPECT_EQ(ds.mScanningMode, ds::kScanningPlaten);
                        EXPECT_EQ(ds.mReadAhead, 0);
                    })});
    // The feeder also scans by reflected light, so there is nothing to change.
    rows.push_back({"reflective keeps the feeder",
                    ICAP_LIGHTPATH,
                    MSG_SET,
                    one(TWTY_UINT16, 0),
                    0,
                    {},
                    feeder(1, 1),
                    field([](DS& ds) { EXPECT_EQ(ds.mScanningMode, ds::kScanningFeeder); })});
    // Starts on the platen: one set changes the scanning mode and switches read-ahead on.
    rows.push_back({"transmissive",
                    ICAP_LIGHTPATH,
                    MSG_SET,
                    one(TWTY_UINT16, 1),
                    0,
                    {},
                    [](DS& ds) { ds.mFAUSupported = 1; },
                    field([](DS& ds) {
                        EXPECT_EQ(ds.mScanningMode, ds::kScanningFilm);
                        EXPECT_EQ(ds.mReadAhead, 1);
                    })});
    // With automatic scan 3 the light path has no say over read-ahead, so the field stays at its
    // start value 0.
    rows.push_back({"transmissive with automatic scan 3 keeps read-ahead",
                    ICAP_LIGHTPATH,
                    MSG_SET,
                    one(TWTY_UINT16, 1),
                    0,
                    {},
                    [](DS& ds) {
                        ds.mFAUSupported = 1;
                        ds.mAutoScan = 3;
                    },
                    field([](DS& ds) { EXPECT_EQ(ds.mReadAhead, 0); })});
    // The scanning mode is checked too, because the refusal has to come before the mode is
    // written.
    rows.push_back({"transmissive without a film unit",
                    ICAP_LIGHTPATH,
                    MSG_SET,
                    one(TWTY_UINT16, 1),
                    TWCC_BADVALUE,
                    {},
                    nullptr,
                    field([](DS& ds) { EXPECT_EQ(ds.mScanningMode, ds::kScanningPlaten); })});
    // The setup has a film unit in use, so the value 2 alone causes the refusal.
    rows.push_back({"light path 2 refused", ICAP_LIGHTPATH, MSG_SET, one(TWTY_UINT16, 2), TWCC_BADVALUE, {}, film});
    rows.push_back({"light path refuses another kind",
                    ICAP_LIGHTPATH,
                    MSG_SET,
                    enumeration(TWTY_UINT16, 0, 0, {1}),
                    TWCC_BADVALUE,
                    {},
                    [](DS& ds) { ds.mFAUSupported = 1; },
                    field([](DS& ds) { EXPECT_EQ(ds.mScanningMode, ds::kScanningPlaten); })});
    // The answer is reflective while the source remains in film mode: the reset reports and does
    // not switch.
    rows.push_back({"light path reset changes nothing",
                    ICAP_LIGHTPATH,
                    MSG_RESET,
                    {},
                    0,
                    one(TWTY_UINT16, 0),
                    film,
                    field([](DS& ds) { EXPECT_EQ(ds.mScanningMode, ds::kScanningFilm); })});

    // ICAP_GAMMA
    auto prefsAt = [](std::string path) { return [path](DS& ds) { ds.mPrefPathStr = path; }; };
    all3(rows, "gamma without preferences", ICAP_GAMMA, one(TWTY_FIX32, kOneDotEight));
    // 0.2 * 65536 is 13107, so F(2, 13107) is the 2.2 written in the file.
    rows.push_back({"the monitor gamma of the preferences",
                    ICAP_GAMMA,
                    MSG_GET,
                    {},
                    0,
                    one(TWTY_FIX32, F(2, 13107)),
                    prefsAt(prefs.gamma22)});
    rows.push_back({"the monitor gamma, current",
                    ICAP_GAMMA,
                    MSG_GETCURRENT,
                    {},
                    0,
                    one(TWTY_FIX32, F(2, 13107)),
                    prefsAt(prefs.gamma22)});
    // The same file as above, but the default stays 1.8, because a default must not depend on the
    // user's preferences.
    rows.push_back({"the gamma default is not the monitor's",
                    ICAP_GAMMA,
                    MSG_GETDEFAULT,
                    {},
                    0,
                    one(TWTY_FIX32, kOneDotEight),
                    prefsAt(prefs.gamma22)});
    // The file is found and holds the right key, but 0.05 is outside the accepted range, so the
    // answer falls back to 1.8.
    rows.push_back({"a monitor gamma out of range",
                    ICAP_GAMMA,
                    MSG_GET,
                    {},
                    0,
                    one(TWTY_FIX32, kOneDotEight),
                    prefsAt(prefs.gamma005)});
    rows.push_back(
        {"no monitor gamma key", ICAP_GAMMA, MSG_GET, {}, 0, one(TWTY_FIX32, kOneDotEight), prefsAt(prefs.noKey)});
    // mAppSetGamma decides: with it set the answer is the field, 3, although the file holds a
    // valid 2.2.
    rows.push_back({"the host's gamma wins over the monitor's",
                    ICAP_GAMMA,
                    MSG_GET,
                    {},
                    0,
                    one(TWTY_FIX32, F(3)),
                    [&prefs](DS& ds) {
                        ds.mPrefPathStr = prefs.gamma22;
                        ds.mGamma = 3.0;
                        ds.mAppSetGamma = 1;
                    }});
    // Fixed point holds 2.2 with an error of at most one part in 65536, hence EXPECT_NEAR. The
    // file's value cannot interfere, because a set does not read the preferences.
    rows.push_back({"gamma 2.2",
                    ICAP_GAMMA,
                    MSG_SET,
                    one(TWTY_FIX32, F(2, 13107)),
                    0,
                    {},
                    prefsAt(prefs.gamma005),
                    field([](DS& ds) {
                        EXPECT_NEAR(ds.mGamma, 2.2, 1e-4);
                        EXPECT_EQ(ds.mAppSetGamma, 1);
                    })});
    // The upper end of the range is accepted.
    rows.push_back({"gamma 10", ICAP_GAMMA, MSG_SET, one(TWTY_FIX32, F(10)), 0});
    // 3277 / 65536 is 0.05. The flag must stay 0, or a refused gamma would still push aside the
    // monitor's.
    rows.push_back({"gamma 0.05 refused",
                    ICAP_GAMMA,
                    MSG_SET,
                    one(TWTY_FIX32, F(0, 3277)),
                    TWCC_BADVALUE,
                    {},
                    nullptr,
                    field([](DS& ds) { EXPECT_EQ(ds.mAppSetGamma, 0); })});
    rows.push_back({"gamma 10.5 refused", ICAP_GAMMA, MSG_SET, one(TWTY_FIX32, F(10, 32768)), TWCC_BADVALUE});
    rows.push_back(
        {"gamma refuses another kind", ICAP_GAMMA, MSG_SET, range(TWTY_FIX32, 0, 0, 0, 0, F(2)), TWCC_BADVALUE});
    // The value goes back to 1.8 but the flag stays, so later queries answer the reset value and
    // not the monitor gamma.
    rows.push_back({"gamma reset",
                    ICAP_GAMMA,
                    MSG_RESET,
                    {},
                    0,
                    one(TWTY_FIX32, kOneDotEight),
                    [](DS& ds) {
                        ds.mGamma = 3.0;
                        ds.mAppSetGamma = 1;
                    },
                    field([](DS& ds) {
                        EXPECT_DOUBLE_EQ(ds.mGamma, 1.8);
                        EXPECT_EQ(ds.mAppSetGamma, 1) << "kept";
                    })});

    // Unknown capabilities and messages.
    for (TW_UINT16 cap : {TW_UINT16{CAP_AUTHOR}, TW_UINT16{0x8000}, TW_UINT16{0x843b + 0x100}}) {
        // One standard capability that the source does not support and two ids outside its custom
        // list. They take the default branch for each message and must end in TWCC_BADCAP.
        all3Fail(rows, "unknown capability", cap, TWCC_BADCAP);
        rows.push_back({"unknown capability", cap, MSG_SET, one(TWTY_UINT16, 0), TWCC_BADCAP});
        rows.push_back({"unknown capability", cap, MSG_RESET, {}, TWCC_BADCAP});
    }
    for (TW_UINT16 msg : {MSG_QUERYSUPPORT, MSG_GETFIRST, MSG_GETNEXT, MSG_NULL}) {
        // The capability itself is a known one, so the failure belongs to the message. In the
        // loaded state the gate answers first, with TWCC_SEQERROR.
        rows.push_back({"a message the source does not handle", ICAP_XRESOLUTION, msg, {}, TWCC_BADPROTOCOL});
    }
    return rows;
}

// The custom capabilities that are one field: dsSet value, default answer, reset value.
struct Custom {
    // Written out here instead of using findCustomCap, so that a wrong entry in the source's table
    // is found.
    TW_UINT16 cap;
    const char* name;
    // A pointer to member, so that the same rows can set and check the field of any of these
    // capabilities.
    std::uint16_t DS::*field;
    // The value after dsSet; it need not agree with the other two.
    std::uint16_t initial;
    std::uint16_t defaultAnswer;
    std::uint16_t resetValue;
};
// The three numbers differ in two entries. Colour matching starts at 3 but is reset to 0, and
// rotate rear starts at 2 and is reset to 2 while its default answer is 0. Taking one number for
// another would fail on these.
const Custom kCustom[] = {
    {CCAP_COLORMATCHING, "colour matching", &DS::mColorMatching, 3, 0, 0},
    {CCAP_MCROPSLANT, "multi-crop slant", &DS::mMCropSlant, 0, 0, 0},
    {CCAP_LUNE, "dust removal", &DS::mLune, 0, 0, 0},
    {CCAP_MOIRE, "moire", &DS::mMoire, 0, 0, 0},
    {CCAP_USM, "unsharp mask", &DS::mUSM, 0, 0, 0},
    {CCAP_FILMMODE, "film mode", &DS::mFilmMode, 0, 0, 0},
    {CCAP_AUTOSCAN, "automatic scan", &DS::mAutoScan, 0, 0, 0},
    {CCAP_USECGAMMA, "C gamma", &DS::mUseCGamma, 0, 0, 0},
    {CCAP_CALIBRATIONLESS, "calibration-less", &DS::mCalibrationLess, 1, 1, 1},
    {CCAP_RUZE, "RuZE", &DS::mRuZE, 0, 0, 0},
    {CCAP_ROTATEREAR, "rotate rear", &DS::mRotateRear, 2, 0, 2},
    {CCAP_SOFTLUNE, "soft dust removal", &DS::mSoftLune, 0, 0, 0},
    {CCAP_FILMTYPE, "film type", &DS::mFilmType, 0, 0, 0},
    {CCAP_FILMSCAN, "film scan", &DS::mFilmScan, 0, 0, 0},
    {CCAP_PULLPUSH, "pull-push", &DS::mPullPush, 0, 0, 0},
    {CCAP_IMAGEDOCTYPE, "document type", &DS::mImageDocType, 0, 0, 0},
    {CCAP_JPEGCOMPRESSION, "JPEG compression", &DS::mJpegCompression, 2, 2, 2},
    {CCAP_HOSTERROR, "host error", &DS::mHostError, 0, 0, 0},
    {CCAP_ORDERREJECTION, "order rejection", &DS::mOrderRejection, 0, 0, 0},
    {CCAP_SOURCETYPE, "source type", &DS::mSourceType, 0, 0, 0},
    {CCAP_MULTIPAGE, "multi-page", &DS::mMultiPage, 0, 0, 0},
    {CCAP_REDUCESHOWTHROUGH, "reduce show-through", &DS::mReduceShowThrough, 0, 0, 0},
    {CCAP_IMAGEDOCTYPE2009, "document type 2009", &DS::mImageDocType2009, 0, 0, 0},
    {CCAP_DRAVENSHOLMESCANMODE, "scan mode", &DS::mDravensholmeScanMode, 0, 0, 0},
    {CCAP_AUTOIMAGEPROCESS, "automatic image process", &DS::mAutoImageProcess, 0, 0, 0},
    {CCAP_ADFASYNCROREAD, "feeder asynchronous read", &DS::mAdfAsyncroRead, 0, 0, 0},
    {CCAP_AUTOROTATEIMAGE, "automatic rotation", &DS::mAutoRotateImage, 0, 0, 0},
};

std::vector<Row> customRows(const Preferences& prefs) {
    std::vector<Row> rows;
    auto field = [](auto check) { return std::function<void(DS&)>(check); };
    for (const Custom& c : kCustom) {
        const std::string name = c.name;
        // Copied into a local so that the lambdas capture the member pointer itself and not a
        // reference into the loop.
        const auto member = c.field;
        // CCAP_IMAGEDOCTYPE's queries answer 0 whatever the field holds.
        const std::uint16_t shown = c.cap == CCAP_IMAGEDOCTYPE ? 0 : 7;
        rows.push_back({name, c.cap, MSG_GET, {}, 0, one(TWTY_UINT16, c.initial)});
        // 7 is neither a start value, a default nor a reset value of any entry, so it can come
        // from the field alone.
        rows.push_back({name + " holds its field", c.cap, MSG_GET, {}, 0, one(TWTY_UINT16, shown), [member](DS& ds) {
                            ds.*member = 7;
                        }});
        rows.push_back({name + " current", c.cap, MSG_GETCURRENT, {}, 0, one(TWTY_UINT16, shown), [member](DS& ds) {
                            ds.*member = 7;
                        }});
        // The field holds 7 here too, and the answer must be the default from the table instead.
        rows.push_back(
            {name + " default", c.cap, MSG_GETDEFAULT, {}, 0, one(TWTY_UINT16, c.defaultAnswer), [member](DS& ds) {
                 ds.*member = 7;
             }});
        // The source type can be queried but not changed, so the rows for sets and resets below do
        // not apply to it.
        if (c.cap == CCAP_SOURCETYPE) {
            readOnly(rows, name, c.cap);
            continue;
        }
        // Checks the answer and the field, since a reset could report the value without storing
        // it.
        rows.push_back({name + " reset",
                        c.cap,
                        MSG_RESET,
                        {},
                        0,
                        one(TWTY_UINT16, c.resetValue),
                        [member](DS& ds) { ds.*member = 7; },
                        field([member, reset = c.resetValue](DS& ds) { EXPECT_EQ(ds.*member, reset); })});
        // 0 is accepted by every one of them and stored.
        rows.push_back({name + " set 0",
                        c.cap,
                        MSG_SET,
                        one(TWTY_UINT16, 0),
                        0,
                        {},
                        [member](DS& ds) { ds.*member = 2; },
                        field([member](DS& ds) { EXPECT_EQ(ds.*member, 0); })});
        // The current item 0 is stored and the default item 2 ignored, because these capabilities
        // have no field for a default. The setup uses 2 so that either mistake shows.
        rows.push_back({name + " from a list",
                        c.cap,
                        MSG_SET,
                        enumeration(TWTY_UINT16, 0, 1, {0, 2}),
                        0,
                        {},
                        [member](DS& ds) { ds.*member = 2; },
                        field([member](DS& ds) { EXPECT_EQ(ds.*member, 0); })});
        // 17 items of 2 bytes are 34 bytes and too long for most of these capabilities. Rotate
        // rear takes up to 64 bytes, so it needs 33 items to go over. The field must keep its 2.
        rows.push_back({name + " list over its limit",
                        c.cap,
                        MSG_SET,
                        enumeration(TWTY_UINT16, 0, 0, std::vector<TW_UINT32>(c.cap == CCAP_ROTATEREAR ? 33 : 17, 0)),
                        TWCC_BADVALUE,
                        {},
                        [member](DS& ds) { ds.*member = 2; },
                        field([member](DS& ds) { EXPECT_EQ(ds.*member, 2); })});
    }
    // The row sends 0x00010009 and expects 9: the high half of the item is dropped, and the value
    // is stored although it may mean nothing to the capability.
    auto plain = [](TW_UINT16 cap, std::uint16_t DS::*member, TW_UINT32 item, std::uint16_t stored) {
        return Row{"stored without a check", cap, MSG_SET, one(TWTY_UINT16, item), 0, {}, nullptr, [=](DS& ds) {
                       EXPECT_EQ(ds.*member, stored);
                   }};
    };
    for (const Custom& c : kCustom) {
        // The five ids that break out have rules of their own: four check the value and the source
        // type is read only. Their rows follow below.
        switch (c.cap) {
        case CCAP_COLORMATCHING:
        case CCAP_LUNE:
        case CCAP_SOFTLUNE:
        case CCAP_ORDERREJECTION:
        case CCAP_SOURCETYPE: break;
        default:
            rows.push_back(plain(c.cap, c.field, 0x00010009, 9));
            // The range's current value is 9 and the field holds 5, so reading the range would be
            // noticed.
            rows.push_back({"another kind changes nothing",
                            c.cap,
                            MSG_SET,
                            range(TWTY_UINT16, 0, 9, 1, 0, 9),
                            0,
                            {},
                            [m = c.field](DS& ds) { ds.*m = 5; },
                            [m = c.field](DS& ds) { EXPECT_EQ(ds.*m, 5); }});
        }
    }
    // CCAP_ROTATEREAR takes lists of up to 64 bytes.
    rows.push_back({"rotate rear list of 64 bytes",
                    CCAP_ROTATEREAR,
                    MSG_SET,
                    enumeration(TWTY_UINT16, 0, 0, std::vector<TW_UINT32>(32, 1)),
                    0,
                    {},
                    nullptr,
                    field([](DS& ds) { EXPECT_EQ(ds.mRotateRear, 1); })});

    rows.push_back(
        {"colour matching 2", CCAP_COLORMATCHING, MSG_SET, one(TWTY_UINT16, 2), 0, {}, nullptr, field([](DS& ds) {
             EXPECT_EQ(ds.mColorMatching, 2);
         })});
    // 3 is the start value of the field but not one that a host may set; 0 and 2 are accepted.
    rows.push_back({"colour matching 3 refused",
                    CCAP_COLORMATCHING,
                    MSG_SET,
                    one(TWTY_UINT16, 3),
                    TWCC_BADVALUE,
                    {},
                    [](DS& ds) { ds.mColorMatching = 0; },
                    field([](DS& ds) { EXPECT_EQ(ds.mColorMatching, 0); })});
    // The range's current value is the acceptable 2. Colour matching refuses another kind where
    // most custom capabilities ignore it.
    rows.push_back({"colour matching refuses another kind", CCAP_COLORMATCHING, MSG_SET,
                    range(TWTY_UINT16, 0, 2, 2, 0, 2), TWCC_BADVALUE});
    // A fresh source has no dust removal, so any value but 0 is refused.
    rows.push_back({"dust removal 1 refused without it", CCAP_LUNE, MSG_SET, one(TWTY_UINT16, 1), TWCC_BADVALUE});
    // 3 is the highest level; the next row shows that 4 is refused on the same device.
    rows.push_back({"dust removal 3",
                    CCAP_LUNE,
                    MSG_SET,
                    one(TWTY_UINT16, 3),
                    0,
                    {},
                    [](DS& ds) { ds.mLUNESupported = 1; },
                    field([](DS& ds) { EXPECT_EQ(ds.mLune, 3); })});
    rows.push_back({"dust removal 4 refused", CCAP_LUNE, MSG_SET, one(TWTY_UINT16, 4), TWCC_BADVALUE, {}, [](DS& ds) {
                        ds.mLUNESupported = 1;
                    }});
    // The device has the soft variant, which is a capability of its own, so the plain one is
    // refused even at level 1.
    rows.push_back({"dust removal refused with soft dust removal",
                    CCAP_LUNE,
                    MSG_SET,
                    one(TWTY_UINT16, 1),
                    TWCC_BADVALUE,
                    {},
                    [](DS& ds) { ds.mLUNESupported = 2; }});
    rows.push_back({"soft dust removal 2",
                    CCAP_SOFTLUNE,
                    MSG_SET,
                    one(TWTY_UINT16, 2),
                    0,
                    {},
                    [](DS& ds) { ds.mLUNESupported = 2; },
                    field([](DS& ds) { EXPECT_EQ(ds.mSoftLune, 2); })});
    // The mirror image: a device with the plain variant refuses the soft one.
    rows.push_back({"soft dust removal refused without it",
                    CCAP_SOFTLUNE,
                    MSG_SET,
                    one(TWTY_UINT16, 1),
                    TWCC_BADVALUE,
                    {},
                    [](DS& ds) { ds.mLUNESupported = 1; }});
    // The item 1 would be refused on this device if it were read, so the success shows that the
    // array is ignored.
    rows.push_back({"dust removal: another kind accepted", CCAP_LUNE, MSG_SET, array(TWTY_UINT16, {1}), 0});
    // A one-sided feeder is there, so it is the second side that is missing.
    rows.push_back({"order rejection needs a two-sided feeder",
                    CCAP_ORDERREJECTION,
                    MSG_SET,
                    one(TWTY_UINT16, 1),
                    TWCC_CAPUNSUPPORTED,
                    {},
                    [](DS& ds) { ds.mADFSupported = 1; }});
    rows.push_back({"order rejection",
                    CCAP_ORDERREJECTION,
                    MSG_SET,
                    one(TWTY_UINT16, 1),
                    0,
                    {},
                    [](DS& ds) { ds.mADFSupported = 2; },
                    field([](DS& ds) { EXPECT_EQ(ds.mOrderRejection, 1); })});
    // A single set changes two fields: read-ahead follows as soon as the mode is not 0.
    rows.push_back({"automatic scan switches read-ahead on",
                    CCAP_AUTOSCAN,
                    MSG_SET,
                    one(TWTY_UINT16, 1),
                    0,
                    {},
                    nullptr,
                    field([](DS& ds) {
                        EXPECT_EQ(ds.mAutoScan, 1);
                        EXPECT_EQ(ds.mReadAhead, 1);
                    })});
    // The read-ahead starts at 0. Setting the mode to 0 does not switch it on.
    rows.push_back({"automatic scan 0 leaves read-ahead",
                    CCAP_AUTOSCAN,
                    MSG_SET,
                    one(TWTY_UINT16, 0),
                    0,
                    {},
                    nullptr,
                    field([](DS& ds) { EXPECT_EQ(ds.mReadAhead, 0); })});
    // The host brings file transfer, which cannot go with mode 3. The mode stays at 1, and since 1
    // is not 0 read-ahead is switched on in spite of the failure.
    rows.push_back({"automatic scan 3 with file transfer refused",
                    CCAP_AUTOSCAN,
                    MSG_SET,
                    one(TWTY_UINT16, 3),
                    TWCC_BADVALUE,
                    {},
                    [](DS& ds) { ds.mAutoScan = 1; },
                    field([](DS& ds) {
                        EXPECT_EQ(ds.mAutoScan, 1);
                        EXPECT_EQ(ds.mReadAhead, 1) << "read-ahead follows even a refusal";
                    }),
                    Host::Q12});
    // The same value without file transfer is accepted.
    rows.push_back({"automatic scan 3", CCAP_AUTOSCAN, MSG_SET, one(TWTY_UINT16, 3), 0, {}, nullptr, field([](DS& ds) {
                        EXPECT_EQ(ds.mReadAhead, 1);
                    })});
    // The range is not read and the mode stays at 2, but read-ahead is still brought in line with
    // it.
    rows.push_back({"automatic scan: another kind, read-ahead follows",
                    CCAP_AUTOSCAN,
                    MSG_SET,
                    range(TWTY_UINT16, 0, 3, 1, 0, 0),
                    0,
                    {},
                    [](DS& ds) { ds.mAutoScan = 2; },
                    field([](DS& ds) { EXPECT_EQ(ds.mReadAhead, 1); })});
    // The film mode gives command 1. The loop below expects 2 from the film type and the film
    // scan, so the source can tell which kind of setting came last.
    rows.push_back({"film mode", CCAP_FILMMODE, MSG_SET, one(TWTY_UINT16, 1), 0, {}, nullptr, field([](DS& ds) {
                        EXPECT_EQ(ds.mFilmMode, 1);
                        EXPECT_EQ(ds.mFilmScanCommand, 1);
                    })});
    for (TW_UINT16 cap : {CCAP_FILMTYPE, CCAP_FILMSCAN}) {
        rows.push_back({"film command", cap, MSG_SET, one(TWTY_UINT16, 1), 0, {}, nullptr, field([](DS& ds) {
                            EXPECT_EQ(ds.mFilmScanCommand, 2);
                        })});
    }
    for (TW_UINT16 cap : {CCAP_FILMMODE, CCAP_FILMTYPE, CCAP_FILMSCAN}) {
        // The command is taken back even though the array is not read. It starts at 2, so the 0
        // comes from the call.
        rows.push_back({"film: another kind clears the command",
                        cap,
                        MSG_SET,
                        array(TWTY_UINT16, {1}),
                        0,
                        {},
                        [](DS& ds) { ds.mFilmScanCommand = 2; },
                        field([](DS& ds) { EXPECT_EQ(ds.mFilmScanCommand, 0); })});
    }
    // With this host the set also passes in the transfer-ready state. The start value is 1, so the
    // 0 in the check proves the store there too.
    rows.push_back({"calibration-less late, for its host",
                    CCAP_CALIBRATIONLESS,
                    MSG_SET,
                    one(TWTY_UINT16, 0),
                    0,
                    {},
                    nullptr,
                    field([](DS& ds) { EXPECT_EQ(ds.mCalibrationLess, 0); }),
                    Host::Q14});
    // No check on the field is needed: the answer of the reset is compared, and the custom row
    // above covers the field.
    rows.push_back({"calibration-less reset late, for its host",
                    CCAP_CALIBRATIONLESS,
                    MSG_RESET,
                    {},
                    0,
                    one(TWTY_UINT16, 1),
                    [](DS& ds) { ds.mCalibrationLess = 0; },
                    nullptr,
                    Host::Q14});
    // The field holds 3 and a page has been started; the query still answers the field.
    rows.push_back(
        {"the source type after a started page", CCAP_SOURCETYPE, MSG_GET, {}, 0, one(TWTY_UINT16, 3), [](DS& ds) {
             ds.mReceivedSMnc = 4;
             ds.mSourceType = 3;
         }});

    // CCAP_OUTPUTPROFILE
    getOnly(rows, "no output profile", CCAP_OUTPUTPROFILE, str255(""));
    readOnly(rows, "output profile", CCAP_OUTPUTPROFILE);
    // The name has 12 characters, so the byte at index 12 must be the NUL that ends it.
    rows.push_back({"the output profile of the preferences",
                    CCAP_OUTPUTPROFILE,
                    MSG_GET,
                    {},
                    0,
                    str255("sRGB Profile"),
                    [&prefs](DS& ds) { ds.mPrefPathStr = prefs.profile; },
                    field([](DS& ds) { EXPECT_EQ(ds.mProfileStr[12], 0) << "a C string of 12 bytes"; })});
    // Copies 4 bytes, the three letters and the NUL. The preferences have no profile, so the name
    // left from before is answered.
    rows.push_back({"the previous profile without one in the preferences",
                    CCAP_OUTPUTPROFILE,
                    MSG_GET,
                    {},
                    0,
                    str255("old"),
                    [&prefs](DS& ds) {
                        ds.mPrefPathStr = prefs.noKey;
                        std::memcpy(&ds.mProfileStr[0], "old", 4);
                    }});
    // Of the 300 characters 255 remain, because the last byte of the 256 is needed for the NUL.
    // decode reads the text with strnlen, so a missing NUL would show as a text of 256.
    rows.push_back({"a long profile name cut to 255 bytes and its NUL",
                    CCAP_OUTPUTPROFILE,
                    MSG_GET,
                    {},
                    0,
                    str255(std::string(255, 'p')),
                    [&prefs](DS& ds) { ds.mPrefPathStr = prefs.longProfile; }});
    return rows;
}

// ---- The tests ----

class CapabilityConformance : public ::testing::Test {
protected:
    // Made anew for each test and alive until its end, which covers the rows that refer to it.
    Preferences prefs;
};

TEST_F(CapabilityConformance, EveryCapabilityMessageAndState) {
    // Joins both tables, checks that they are complete and then runs each row in the states it
    // names.
    std::vector<Row> rows = standardRows(prefs);
    for (auto& r : customRows(prefs)) rows.push_back(std::move(r));

    // Every capability of the list meets every message in at least one row.
    std::set<std::pair<TW_UINT16, TW_UINT16>> covered;
    // Collects the pairs of capability and message that have a row. The loops below then report a
    // capability that was added to the list without rows, instead of leaving it untested in
    // silence.
    for (const Row& r : rows) covered.insert({r.cap, r.msg});
    for (TW_UINT32 cap : kCapList)
        for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET, MSG_RESET})
            EXPECT_TRUE(covered.count({static_cast<TW_UINT16>(cap), msg})) << std::hex << cap << " message " << msg;

    // The loaded state is run for each row whatever its mask says, because the gate must refuse
    // everything there. The other states follow the mask of the row.
    for (const Row& r : rows)
        for (int state : {ds::kStateLoaded, ds::kStateOpen, ds::kStateEnabled, ds::kStateXferReady})
            if (state == ds::kStateLoaded || (r.states & stateBit(state))) runRow(r, state);
}

// A frame the host sets comes back from MSG_GET in the host's unit, within one fixed-point step.
TEST_F(CapabilityConformance, FramesComeBackInTheHostsUnit) {
    struct Case {
        // The unit in which the host gives the frame and expects it back.
        std::int16_t unit;
        // Left, top, right and bottom in that unit. Most have fractions that do not come out even
        // in pixels or in fixed point.
        std::vector<double> edges;
    };
    const Case cases[] = {
        {TWUN_INCHES, {0.5, 1.25, 4.333, 10.9}},
        {TWUN_CENTIMETERS, {1.27, 2.5, 11.0, 27.7}},
        {TWUN_PIXELS, {10, 20.5, 3000, 4000}},
    };
    // The same conversion as the source uses, so the test starts from numbers that a TW_FIX32 can
    // really hold.
    auto fix = [](double v) { return DSConvert::FloatToFix32(static_cast<float>(v)); };
    // Expresses a TW_FIX32 as a count of 1/65536, so that two of them can be compared by their
    // distance. 2.5 becomes 2 * 65536 + 32768 = 163840.
    auto units = [](TW_FIX32 f) { return static_cast<std::int64_t>(f.Whole) * 65536 + f.Frac; };
    for (const Case& c : cases) {
        // From the coarsest start value to the end of the range. Storing whole pixels would lose
        // the most at 75 dpi, where a pixel is 1/75 inch.
        for (std::int32_t resolution : {75, 300, 1200, 9600}) {
            // Both kinds have to store the same frame, although the list also sets the scan area.
            for (TW_UINT16 kind : {TW_UINT16{TWON_ONEVALUE}, TW_UINT16{TWON_ENUMERATION}}) {
                SCOPED_TRACE(::testing::Message() << "unit " << c.unit << " at " << resolution << " kind " << kind);
                DS ds;
                ds.mCurrentState = ds::kStateOpen;
                ds.mCurMeasureUnit = c.unit;
                // Both axes get the same resolution, as the frame is stored at the X resolution
                // and the scan area uses both.
                ds.mXResCurrentValue = ds.mYResCurrentValue = resolution;
                const TW_FRAME frame{fix(c.edges[0]), fix(c.edges[1]), fix(c.edges[2]), fix(c.edges[3])};
                // The exact bits sent are kept, because they are what the answer is compared with.
                const std::vector<TW_UINT32> words = {ds::caps::fix32Bits(frame.Left), ds::caps::fix32Bits(frame.Top),
                                                      ds::caps::fix32Bits(frame.Right),
                                                      ds::caps::fix32Bits(frame.Bottom)};
                const Box in = kind == TWON_ONEVALUE ? frameOne(words[0], words[1], words[2], words[3])
                                                     : enumeration(TWTY_FRAME, 0, 0, words);
                const auto bytes = encode(in);
                TW_CAPABILITY set{ICAP_FRAMES, kind, nullptr};
                Handle given = nullptr;  // the record is packed: the handle goes through an aligned local
                ASSERT_EQ(PtrToHand(bytes.data(), &given, static_cast<long>(bytes.size())), noErr);
                set.hContainer = given;
                // Calls the set directly and not through controlCapability, so neither a host
                // identity nor the state gate is involved.
                ASSERT_EQ(ds.controlCapabilitySet(&set), TWRC_SUCCESS);
                // The container of the set is freed before the query, so the answer cannot come
                // from it.
                DisposeHandle(static_cast<Handle>(set.hContainer));

                // A second capability record with a null container, which the query fills.
                TW_CAPABILITY get{ICAP_FRAMES, 0, nullptr};
                ASSERT_EQ(ds.controlCapabilityGet(&get), TWRC_SUCCESS);
                const Box out = decode(get);
                DisposeHandle(static_cast<Handle>(get.hContainer));
                // ASSERT stops here before the loop, which reads four words by index.
                ASSERT_EQ(out.words.size(), 4u);
                // One step of 1/65536 is allowed, for the rounding on the way to pixels and back.
                for (std::size_t i = 0; i < 4; ++i)
                    EXPECT_LE(std::abs(units(ds::caps::fix32Of(out.words[i])) - units(ds::caps::fix32Of(words[i]))), 1)
                        << "edge " << i;
            }
        }
    }
}

TEST_F(CapabilityConformance, AContainerThatCannotBeAllocatedIsLowMemory) {
    // Covers a range (MSG_GET, MSG_RESET) and a one value (MSG_GETCURRENT), as both kinds are
    // built in a new handle.
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_RESET}) {
        DS ds;
        ds.mCurrentState = ds::kStateOpen;
        TW_CAPABILITY cap{ICAP_XRESOLUTION, 0, nullptr};
        TW_IDENTITY app = identityOf(Host::Generic);
        // Makes the allocation in the following call fail. The -1 right after the call undoes it,
        // so the checks and the next round work normally.
        QLHandlesFailAfter(1);
        EXPECT_EQ(ds.controlCapability(&app, msg, &cap), TWRC_FAILURE) << msg;
        QLHandlesFailAfter(-1);
        EXPECT_EQ(ds.mConditionCode, TWCC_LOWMEMORY);
        // After the failure the host must find null and not a stale or half-built handle that it
        // would try to free.
        EXPECT_EQ(+cap.hContainer, nullptr);
    }
}

TEST_F(CapabilityConformance, HostileContainersAreRefusedWithoutChange) {
    struct Case {
        const char* what;
        // The capability and the kind are given separately from the bytes, because the kind stands
        // in the record and the item type in the container.
        TW_UINT16 cap;
        TW_UINT16 kind;
        std::vector<unsigned char> bytes;
    };
    auto bytes = [](std::size_t size, TW_UINT16 type, TW_UINT32 count) {
        std::vector<unsigned char> b(size);
        put(b, 0, type);
        if (size >= 8) put(b, 4, count);
        return b;
    };
    // The first four are shorter than their layouts: 4 bytes or none for a one value of 6, 20 for
    // a range of 22 and 16 for a frame of 18. The last list has a complete header and no items.
    const Case cases[] = {
        {"a one value shorter than its header", ICAP_XRESOLUTION, TWON_ONEVALUE, bytes(4, TWTY_FIX32, 0)},
        {"a one value in an empty handle", CAP_XFERCOUNT, TWON_ONEVALUE, {}},
        {"a short range", ICAP_XRESOLUTION, TWON_RANGE, bytes(20, TWTY_FIX32, 0)},
        {"a short frame", ICAP_FRAMES, TWON_ONEVALUE, bytes(16, TWTY_FRAME, 0)},
        {"a count beyond the handle", ICAP_PIXELTYPE, TWON_ENUMERATION, bytes(24, TWTY_UINT16, 60)},
        {"a count whose size overflows 32 bits", ICAP_PIXELTYPE, TWON_ENUMERATION, bytes(24, TWTY_UINT32, 0x40000001)},
        {"a frame count beyond the handle", ICAP_FRAMES, TWON_ENUMERATION, bytes(36, TWTY_FRAME, 2)},
        {"an enumeration with no items", CCAP_MOIRE, TWON_ENUMERATION, bytes(20, TWTY_UINT16, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DS ds;
        ds.mCurrentState = ds::kStateOpen;
        // The handle gets the exact size of the bytes, since its size is what the source has to
        // measure the container by.
        TW_CAPABILITY cap{c.cap, c.kind, NewHandleClear(static_cast<Size>(c.bytes.size()))};
        // An empty vector may have a null data pointer, which must not be passed to memcpy.
        if (!c.bytes.empty()) std::memcpy(*static_cast<Handle>(cap.hContainer), c.bytes.data(), c.bytes.size());
        const Handle given = static_cast<Handle>(cap.hContainer);
        // Called without the gate, so the refusal can come from the reading alone.
        EXPECT_EQ(ds.controlCapabilitySet(&cap), TWRC_FAILURE);
        EXPECT_EQ(ds.mConditionCode, TWCC_BADVALUE);
        EXPECT_EQ(+cap.hContainer, given);
        // The size is compared as well as the handle, because a handle can be resized and still be
        // the same pointer.
        EXPECT_EQ(GetHandleSize(static_cast<Handle>(cap.hContainer)), static_cast<Size>(c.bytes.size()));
        // These fields belong to capabilities used in the cases and must still have the values of
        // a fresh source. They are checked after each case, whichever capability it used.
        EXPECT_EQ(ds.mXResCurrentValue, 75);
        EXPECT_EQ(ds.mCurPixelType, TWPT_RGB);
        EXPECT_EQ(ds.mXferCount, -1);
        DisposeHandle(static_cast<Handle>(cap.hContainer));
    }
}

// Three steps on one source: dsReset after a scan, dsSet for a fresh start and dsClear at the end.
// The order matters, since each step is judged by what the one before has left.
TEST(Settings, DsSetGivesTheDefaultsAndDsResetKeepsTheNegotiatedOnes) {
    DS ds;
    ds.mCurrentState = ds::kStateOpen;
    // The fields up to the locks get values that differ from their start values, so that it can be
    // seen which of them dsReset restores.
    ds.mXResCurrentValue = 600;
    ds.mThreshold = 10;
    ds.mThresholdDefault = 100;
    ds.mScanningMode = ds::kScanningFeeder;
    ds.mReadAhead = 1;
    ds.mMCropSlant = 1;
    ds.mAutoRotateImage = 1;
    ds.mDoingDSpage = 4;
    ds.mDeviceError = 5;
    ds.mReceivedSMnc = 4;
    // The locks are made here so that the later steps can show which call keeps them and which one
    // releases them.
    ds.createOpenLocks();
    ds.dsReset();
    EXPECT_EQ(ds.mXResCurrentValue, 600) << "negotiated settings survive";
    // The threshold returns to the device's default, 100, which was set above, and neither to the
    // 10 of the host nor to the 72 of a fresh source.
    EXPECT_EQ(ds.mThreshold, 100);
    EXPECT_EQ(ds.mScanningMode, ds::kScanningPlaten);
    EXPECT_EQ(ds.mReadAhead, 0);
    EXPECT_EQ(ds.mMCropSlant, 0);
    EXPECT_EQ(ds.mAutoRotateImage, 0);
    // The page counter starts at 1, not at 0.
    EXPECT_EQ(ds.mDoingDSpage, 1);
    EXPECT_EQ(ds.mDeviceError, 0);
    EXPECT_EQ(ds.mReceivedSMnc, 0);
    // dsReset leaves the state alone, unlike dsSet below.
    EXPECT_EQ(ds.mCurrentState, ds::kStateOpen);

    // Further values that a host or the preferences could have left; dsSet must remove these too.
    ds.mColorMatching = 0;
    ds.mGamma = 3;
    ds.mPrefPathStr = "/somewhere";
    ds.dsSet();
    // dsSet brings back the whole record, including the state, which goes to loaded.
    EXPECT_EQ(ds.mCurrentState, ds::kStateLoaded);
    // The 600 that dsReset has kept is gone now, which marks the difference between the two calls.
    EXPECT_EQ(ds.mXResCurrentValue, 75);
    EXPECT_EQ(ds.mColorMatching, 3);
    EXPECT_EQ(ds.mRotateRear, 2);
    EXPECT_EQ(ds.mJpegCompression, 2);
    EXPECT_EQ(ds.mCalibrationLess, 1);
    EXPECT_DOUBLE_EQ(ds.mGamma, 1.8);
    EXPECT_EQ(ds.mXferCount, -1);
    EXPECT_EQ(ds.mTWMessage, -1);
    EXPECT_EQ(ds.mCloseQuilloraUI, 1);
    EXPECT_EQ(ds.mMaxDriverHeight, 30000);
    EXPECT_EQ(ds.mLangNumSuported, 7);
    // The path is cleared as well, so a monitor gamma from earlier preferences cannot come back.
    EXPECT_TRUE(ds.mPrefPathStr.empty());
    EXPECT_TRUE(ds.DS_NTC_STATE_SM_LOCK) << "the locks belong to the open source";

    // dsClear is the step that gives up the locks; after dsSet they were still there.
    ds.dsClear();
    EXPECT_TRUE(ds.getRequiredRelease());
    EXPECT_FALSE(ds.DS_NTC_STATE_SM_LOCK);
}

TEST(Settings, PreferencesInTheHomeFolder) {
    ql_testing::TempFolder home;
    // The home folder is a temporary one, so the test neither depends on the user's own
    // preferences nor changes them.
    ds_test::writeFile(home / "prefs/Preference.xml", ds_test::plist("<key>MonitorGammma</key><real>2.5</real>"));
    // The old value is copied into a string at once, because the pointer from getenv may no longer
    // be valid after setenv. A null pointer means that the variable was not set, which is
    // remembered apart from an empty value.
    const char* saved = std::getenv("HOME");
    const std::string previous = saved ? saved : "";
    setenv("HOME", home.path().c_str(), 1);
    DS ds;
    // The tilde has to be replaced by the home folder before the file can be opened; no folder of
    // that literal name exists.
    ds.mPrefPathStr = "~/prefs";
    EXPECT_DOUBLE_EQ(ds.getMonitorGamma(), 2.5);
    // The file holds the gamma key alone, so a missing profile must come back as nullopt and not
    // as an empty name.
    EXPECT_EQ(ds.getOutputProfile(), std::nullopt);
    // Puts the environment back as it was, so that later tests in the same process see the
    // original home folder.
    if (saved)
        setenv("HOME", previous.c_str(), 1);
    else
        unsetenv("HOME");
}

}  // namespace
