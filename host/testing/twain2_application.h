// A TWAIN 2 application as a Linux one is written, for the tests: it loads the source manager
// library itself (never linked in), speaks nothing but DSM_Entry and the manager's memory calls,
// and learns of the source's messages only through the callback it registers, which it waits for
// on a condition variable: it turns no run loop of ours.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/twain/twain.h"

namespace twain2 {

// A source's DAT_NULL message as the registered callback received it.
struct Message {
    TW_UINT16 message = 0;
    std::thread::id thread;
};

class Application {
public:
    // Loads the manager library at `managerLibrary` (RTLD_LOCAL).
    explicit Application(const std::string& managerLibrary);
    bool loaded() const { return entry_ != nullptr; }

    TW_UINT16 manager(TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data);
    TW_UINT16 source(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data);
    TW_UINT16 managerCode();
    TW_UINT16 sourceCode();

    // Opens the manager and takes its memory calls, as TWAIN 2 asks of an application.
    void openManager();
    // The listed sources, GETFIRST then GETNEXT to the end of the list.
    std::vector<TW_IDENTITY> list();
    // Opens the source and registers the callback.
    void openSource(const TW_IDENTITY& which);

    // A one value set in the manager's memory, which the application frees afterwards.
    TW_UINT16 setOneValue(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 item);

    // A query's container as bytes (the application knows their layout), freed with the manager.
    struct Container {
        TW_UINT16 rc = 0, kind = 0;
        std::vector<unsigned char> bytes;
        template <class T>
        T at(std::size_t offset) const {
            T v{};
            if (offset + sizeof v <= bytes.size()) std::memcpy(&v, bytes.data() + offset, sizeof v);
            return v;
        }
    };
    Container query(TW_UINT16 cap, TW_UINT16 MSG, std::size_t bytes);

    // The page by memory transfer into buffers of the manager's memory (TWMF_HANDLE), row by row;
    // rc is the last strip's code. A page that ends with TWRC_XFERDONE must be whole.
    std::vector<unsigned char> memoryPage(const TW_IMAGEINFO& info, TW_UINT16& rc);
    TW_UINT16 endTransfer(TW_PENDINGXFERS& pending);

    TW_ENTRYPOINT& memory() { return mem_; }
    TW_IDENTITY& identity() { return app_; }

private:
    void* library_ = nullptr;
    DSMENTRYPROC entry_ = nullptr;
    TW_IDENTITY app_{};
    TW_IDENTITY source_{};
    TW_ENTRYPOINT mem_{};
};

// Every message the callback received, oldest first; cleared between cases.
std::vector<Message> messages();
void clearMessages();
// Waits on the callback's condition variable until `count` messages came, at most `seconds`.
bool awaitMessages(std::size_t count, double seconds = 60);

}  // namespace twain2
