/*
 * Drives a source manager through its one entry point, with app_ as the origin and either no
 * destination (the manager itself) or source_. openManager comes first because it fills mem_,
 * whose memory calls setOneValue, query and memoryPage need; openSource then fills source_ and
 * registers onMessage. Messages come back outside the object, into a process-wide list that all
 * Application instances share and that awaitMessages watches.
 */
#include "host/testing/twain2_application.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/twain/dib.h"

namespace twain2 {

namespace {

// Guards gMessages, since the callback may run on another thread than the test that waits.
std::mutex gMessagesLock;
std::condition_variable gMessageCame;
std::vector<Message> gMessages;

TW_UINT16 onMessage(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
    if (DG != DG_CONTROL || DAT != DAT_NULL || data) return TWRC_FAILURE;
    {
        std::lock_guard<std::mutex> guard(gMessagesLock);
        gMessages.push_back({MSG, std::this_thread::get_id()});
    }
    gMessageCame.notify_all();
    return TWRC_SUCCESS;
}

}  // namespace

// Returns a copy, so the caller can walk it while the callback appends.
std::vector<Message> messages() {
    std::lock_guard<std::mutex> guard(gMessagesLock);
    return gMessages;
}

void clearMessages() {
    std::lock_guard<std::mutex> guard(gMessagesLock);
    gMessages.clear();
}

// The count is the list's total since the last clear, not the number of new messages: after 1
// seen, wait for 2. A message that came before the call counts too. False means the time ran out.
bool awaitMessages(std::size_t count, double seconds) {
    std::unique_lock<std::mutex> guard(gMessagesLock);
    return gMessageCame.wait_for(guard, std::chrono::duration<double>(seconds),
                                 [&] { return gMessages.size() >= count; });
}

Application::Application(const std::string& managerLibrary) {
    library_ = dlopen(managerLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A failed load leaves entry_ null, and the calls below use it unchecked, so test loaded()
    // first.
    if (library_) entry_ = reinterpret_cast<DSMENTRYPROC>(dlsym(library_, "DSM_Entry"));
    app_.Version.MajorNum = 1;
    app_.Version.Language = TWLG_USA;
    app_.Version.Country = TWCY_USA;
    std::strcpy(app_.Version.Info, "1.0");
    app_.ProtocolMajor = 2;
    app_.ProtocolMinor = 4;
    app_.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::strcpy(app_.Manufacturer, "Test Works");
    std::strcpy(app_.ProductFamily, "TWAIN 2 Tests");
    std::strcpy(app_.ProductName, "Linux Application");
}

TW_UINT16 Application::manager(TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
    return entry_(&app_, nullptr, DG_CONTROL, DAT, MSG, data);
}

TW_UINT16 Application::source(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data) {
    return entry_(&app_, &source_, DG, DAT, MSG, data);
}

TW_UINT16 Application::managerCode() {
    TW_STATUS status{};
    entry_(&app_, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
}

// Ask straight after a failure: the read clears the source's code, and a second one gives
// TWCC_SUCCESS.
TW_UINT16 Application::sourceCode() {
    TW_STATUS status{};
    entry_(&app_, &source_, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
}

void Application::openManager() {
    ASSERT_EQ(manager(DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_SUCCESS);
    // The manager sets this flag in app_ itself during the open, which is why app_ is passed as a
    // mutable record.
    EXPECT_NE(app_.SupportedGroups & DF_DSM2, 0u) << "a TWAIN 2 manager says so";
    mem_.Size = sizeof mem_;
    ASSERT_EQ(manager(DAT_ENTRYPOINT, MSG_GET, &mem_), TWRC_SUCCESS);
    ASSERT_TRUE(mem_.DSM_MemAllocate && mem_.DSM_MemFree && mem_.DSM_MemLock && mem_.DSM_MemUnlock);
}

std::vector<TW_IDENTITY> Application::list() {
    std::vector<TW_IDENTITY> out;
    TW_IDENTITY id{};
    TW_UINT16 rc = manager(DAT_IDENTITY, MSG_GETFIRST, &id);
    // The limit of 20 stops a list that never ends; rc is then still TWRC_SUCCESS and the check
    // below fails.
    while (rc == TWRC_SUCCESS && out.size() < 20) {
        out.push_back(id);
        rc = manager(DAT_IDENTITY, MSG_GETNEXT, &id);
    }
    EXPECT_EQ(rc, TWRC_ENDOFLIST);
    return out;
}

void Application::openSource(const TW_IDENTITY& which) {
    // Copied before the open because later source calls pass this record as their destination.
    source_ = which;
    ASSERT_EQ(manager(DAT_IDENTITY, MSG_OPENDS, &source_), TWRC_SUCCESS) << managerCode();
    TW_CALLBACK callback{};
    callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&onMessage);
    ASSERT_EQ(source(DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback), TWRC_SUCCESS);
}

// The item is the raw 32 bits, so a fixed-point value must arrive already packed as a TW_FIX32.
TW_UINT16 Application::setOneValue(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 item) {
    TW_CAPABILITY c{cap, TWON_ONEVALUE, mem_.DSM_MemAllocate(sizeof(TW_ONEVALUE))};
    auto* one = static_cast<TW_ONEVALUE*>(mem_.DSM_MemLock(c.hContainer));
    one->ItemType = type;
    one->Item = item;
    mem_.DSM_MemUnlock(c.hContainer);
    const TW_UINT16 rc = source(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
    mem_.DSM_MemFree(c.hContainer);
    return rc;
}

// The caller must ask for no more bytes than the container holds, as the copy is not checked
// against its size. With a null handle the bytes stay empty and at() gives zeros.
Application::Container Application::query(TW_UINT16 cap, TW_UINT16 MSG, std::size_t bytes) {
    TW_CAPABILITY c{cap, TWON_DONTCARE16, nullptr};
    Container out;
    out.rc = source(DG_CONTROL, DAT_CAPABILITY, MSG, &c);
    out.kind = c.ConType;
    if (c.hContainer) {
        const auto* p = static_cast<const unsigned char*>(mem_.DSM_MemLock(c.hContainer));
        out.bytes.assign(p, p + bytes);
        mem_.DSM_MemUnlock(c.hContainer);
        mem_.DSM_MemFree(c.hContainer);
    }
    return out;
}

std::vector<unsigned char> Application::memoryPage(const TW_IMAGEINFO& info, TW_UINT16& rc) {
    TW_SETUPMEMXFER setup{};
    EXPECT_EQ(source(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    std::vector<unsigned char> page;
    TW_HANDLE buffer = mem_.DSM_MemAllocate(setup.Preferred);
    do {
        TW_IMAGEMEMXFER strip{};
        strip.Memory.Flags = TWMF_APPOWNS | TWMF_HANDLE;
        strip.Memory.Length = setup.Preferred;
        strip.Memory.TheMem = buffer;
        rc = source(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
        if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
        // Strips must follow on without gap or overlap: after 40 rows of 100 bytes the next offset
        // is 40, and 4000 bytes are held. The last strip, with TWRC_XFERDONE, carries rows too, so
        // it is appended before the loop ends.
        EXPECT_EQ(strip.YOffset * strip.BytesPerRow, page.size());
        const auto* p = static_cast<const unsigned char*>(mem_.DSM_MemLock(buffer));
        page.insert(page.end(), p, p + strip.BytesWritten);
        mem_.DSM_MemUnlock(buffer);
    } while (rc == TWRC_SUCCESS);
    mem_.DSM_MemFree(buffer);
    // A page that was cancelled or failed ends short.
    if (rc == TWRC_XFERDONE) {
        EXPECT_EQ(page.size(), twain_dib::pageRowBytes({info.ImageWidth, 1, info.BitsPerPixel, 0, 0}) *
                                   static_cast<std::size_t>(info.ImageLength));
    }
    return page;
}

// Call it after each page; a pending count of 0 means no page is left, and 0xFFFF that more may
// come.
TW_UINT16 Application::endTransfer(TW_PENDINGXFERS& pending) {
    return source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
}

}  // namespace twain2
