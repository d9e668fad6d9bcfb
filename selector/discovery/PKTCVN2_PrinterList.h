// Found devices of the ZRNP search: one item per device, in a singly linked list with a cursor.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// Device texts keep at most this many bytes, cut on a UTF-8 character boundary, and only what the
// selection file's writer can store (selector_text::writable).
inline constexpr std::size_t kDeviceTextBytes = 255;
std::string cutDeviceText(std::string_view text);

class PKTCVN2_PrinterItem {
public:
    PKTCVN2_PrinterItem() { Clear(); }
    PKTCVN2_PrinterItem(const PKTCVN2_PrinterItem&) = delete;
    PKTCVN2_PrinterItem& operator=(const PKTCVN2_PrinterItem&) = delete;

    void Clear();
    void Lock() { pItem_mutex.lock(); }
    void UnLock() { pItem_mutex.unlock(); }

    void Set_MAC_Addr_UC6(const std::uint8_t mac[6]);
    void Set_IP_Addr_UC4(const std::uint8_t ip[4]);  // network order
    void Set_IP_Addr(std::string_view text) { IP_Addr = cutDeviceText(text); }
    void Set_MAC_Addr(std::string_view text) { MAC_Addr = cutDeviceText(text); }
    void Set_product(std::string_view text) { product = cutDeviceText(text); }
    void Set_manufacturer(std::string_view text) { manufacturer = cutDeviceText(text); }
    void Set_soj(std::string_view text) { soj = cutDeviceText(text); }
    void Set_ZRNP(std::string_view text) { ZRNP = cutDeviceText(text); }
    void Set_NOPUSH(std::int32_t flag) { mNoPushScan = flag; }

    const std::string& Get_IP_Addr() const { return IP_Addr; }
    const std::string& Get_MAC_Addr() const { return MAC_Addr; }
    const std::string& Get_product() const { return product; }
    const std::string& Get_manufacturer() const { return manufacturer; }
    const std::string& Get_soj() const { return soj; }
    const std::string& Get_ZRNP() const { return ZRNP; }
    std::int32_t Get_NOPUSH() const { return mNoPushScan; }

    // 0 with the key "IP;MAC;model", or -1 with an empty key when one of the three is empty.
    std::int32_t Make_ZRNP();
    // IP, MAC and model back from the key: 0 when all three are non-empty.
    std::int32_t Expand_ZRNP();
    // IP, MAC, model, manufacturer, key and no-push flag (not the SOJ value, time or link).
    void Copy(const PKTCVN2_PrinterItem& other);
    void Touch() { updatetime = std::time(nullptr); }
    bool CheckTimeout() const { return std::time(nullptr) - updatetime >= 30; }

    std::unique_ptr<PKTCVN2_PrinterItem> next;

private:
    std::mutex pItem_mutex;
    std::time_t updatetime = 0;
    std::string ZRNP;
    std::string IP_Addr;
    std::string MAC_Addr;
    std::string product;
    std::string manufacturer;
    std::string soj;
    std::int32_t mNoPushScan = 0;
};

class PKTCVN2_PrinterList {
public:
    PKTCVN2_PrinterList() = default;
    ~PKTCVN2_PrinterList() { Clear(); }
    PKTCVN2_PrinterList(const PKTCVN2_PrinterList&) = delete;
    PKTCVN2_PrinterList& operator=(const PKTCVN2_PrinterList&) = delete;

    void Lock() { pList_mutex.lock(); }
    void UnLock() { pList_mutex.unlock(); }
    std::mutex& mutex() { return pList_mutex; }

    void GoTop() { Current = Top.get(); }
    void GoNext() {
        if (Current) Current = Current->next.get();
    }
    PKTCVN2_PrinterItem* Get_Current() const { return Current; }
    bool NoData() const { return Current == nullptr; }
    PKTCVN2_PrinterItem* Add();
    PKTCVN2_PrinterItem* Delete();
    PKTCVN2_PrinterItem* Find(const PKTCVN2_PrinterItem& item) const;
    PKTCVN2_PrinterItem* FindMAC(const PKTCVN2_PrinterItem& item) const;
    void Clear();

private:
    std::unique_ptr<PKTCVN2_PrinterItem> Top;
    PKTCVN2_PrinterItem* Current = nullptr;
    std::mutex pList_mutex;
};
