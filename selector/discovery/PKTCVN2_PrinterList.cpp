/*
 * Keeps the texts of found devices and the linked list that holds them. An item joins IP address,
 * MAC address and model into one key and splits the key again; the list looks items up by that key
 * or by MAC. The list owns its items through the chain that starts at Top, while Current is a
 * plain pointer into it. No function below takes a mutex, so callers sharing a list have to use
 * its Lock and UnLock.
 */
#include "selector/discovery/PKTCVN2_PrinterList.h"

#include <cstdio>

#include "selector/common/writable_text.h"

std::string cutDeviceText(std::string_view given) {
    // A name from the network is stored in the selection file: only what its writer can store.
    const std::string text = selector_text::writable(given);
    if (text.size() <= kDeviceTextBytes) return text;
    // With 254 ASCII bytes and then a two-byte character, byte 255 is a continuation byte, so end
    // moves back to 254 and the whole character is dropped.
    std::size_t end = kDeviceTextBytes;
    // Back off continuation bytes so that no character is cut in two.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

void PKTCVN2_PrinterItem::Clear() {
    // Also releases every item chained behind this one.
    next.reset();
    ZRNP.clear();
    IP_Addr.clear();
    MAC_Addr.clear();
    product.clear();
    manufacturer.clear();
    soj.clear();
    mNoPushScan = 0;
    // Restarts the 30 seconds that CheckTimeout measures.
    updatetime = std::time(nullptr);
}

void PKTCVN2_PrinterItem::Set_MAC_Addr_UC6(const std::uint8_t mac[6]) {
    char text[32];
    std::snprintf(text, sizeof text, "%02x.%02x.%02x.%02x.%02x.%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    MAC_Addr = text;
}

void PKTCVN2_PrinterItem::Set_IP_Addr_UC4(const std::uint8_t ip[4]) {
    char text[20];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", ip[0], ip[1], ip[2], ip[3]);
    IP_Addr = text;
}

std::int32_t PKTCVN2_PrinterItem::Make_ZRNP() {
    // Emptied first so that a failure leaves no outdated key behind.
    ZRNP.clear();
    if (IP_Addr.empty() || MAC_Addr.empty() || product.empty()) return -1;
    // The cut falls on the model: with a 9-byte IP and a 17-byte MAC, 227 bytes remain for it.
    ZRNP = cutDeviceText(IP_Addr + ";" + MAC_Addr + ";" + product);
    return 0;
}

// Parts found before a failure are kept: "a;b" returns -1 with IP a and MAC b set.
std::int32_t PKTCVN2_PrinterItem::Expand_ZRNP() {
    IP_Addr.clear();
    MAC_Addr.clear();
    product.clear();
    const std::size_t first = ZRNP.find(';');
    if (first == std::string::npos) {
        IP_Addr = ZRNP;
        return -1;
    }
    IP_Addr = ZRNP.substr(0, first);
    const std::size_t second = ZRNP.find(';', first + 1);
    if (second == std::string::npos) {
        MAC_Addr = ZRNP.substr(first + 1);
        return -1;
    }
    MAC_Addr = ZRNP.substr(first + 1, second - first - 1);
    // Text from a third semicolon on is ignored, so "a;b;c;d" gives the model c.
    const std::size_t third = ZRNP.find(';', second + 1);
    product = ZRNP.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
    return IP_Addr.empty() || MAC_Addr.empty() || product.empty() ? -1 : 0;
}

void PKTCVN2_PrinterItem::Copy(const PKTCVN2_PrinterItem& other) {
    IP_Addr = other.IP_Addr;
    MAC_Addr = other.MAC_Addr;
    product = other.product;
    manufacturer = other.manufacturer;
    ZRNP = other.ZRNP;
    mNoPushScan = other.mNoPushScan;
}

// Appends at the end and moves the cursor to the new item. The list keeps ownership; the returned
// pointer is valid until the item is removed.
PKTCVN2_PrinterItem* PKTCVN2_PrinterList::Add() {
    auto item = std::make_unique<PKTCVN2_PrinterItem>();
    PKTCVN2_PrinterItem* added = item.get();
    if (!Top) {
        Top = std::move(item);
    } else {
        PKTCVN2_PrinterItem* last = Top.get();
        while (last->next) last = last->next.get();
        last->next = std::move(item);
    }
    Current = added;
    return added;
}

// Removing the first item moves the cursor to its successor, removing a later one moves it to its
// predecessor. With A, B, C and the cursor on B, the list becomes A, C with the cursor on A.
PKTCVN2_PrinterItem* PKTCVN2_PrinterList::Delete() {
    if (!Current) return nullptr;
    if (Top.get() == Current) {
        // Holds the item until its successor has been moved out; otherwise the rest of the chain
        // would be released with it.
        std::unique_ptr<PKTCVN2_PrinterItem> gone = std::move(Top);
        Top = std::move(gone->next);
        Current = Top.get();
        return Current;
    }
    PKTCVN2_PrinterItem* before = Top.get();
    while (before && before->next.get() != Current) before = before->next.get();
    if (!before) return Current = nullptr;  // a cursor not in the list: nothing to remove
    std::unique_ptr<PKTCVN2_PrinterItem> gone = std::move(before->next);
    before->next = std::move(gone->next);
    Current = before;
    return Current;
}

// Returns the first item with an equal key. Two empty keys are equal too, so the key should be
// made before searching.
PKTCVN2_PrinterItem* PKTCVN2_PrinterList::Find(const PKTCVN2_PrinterItem& item) const {
    for (PKTCVN2_PrinterItem* p = Top.get(); p; p = p->next.get())
        if (p->Get_ZRNP() == item.Get_ZRNP()) return p;
    return nullptr;
}

PKTCVN2_PrinterItem* PKTCVN2_PrinterList::FindMAC(const PKTCVN2_PrinterItem& item) const {
    for (PKTCVN2_PrinterItem* p = Top.get(); p; p = p->next.get())
        if (p->Get_MAC_Addr() == item.Get_MAC_Addr()) return p;
    return nullptr;
}

void PKTCVN2_PrinterList::Clear() {
    // Unlink one by one: a long chain released recursively could exhaust the stack.
    while (Top) Top = std::move(Top->next);
    // The cursor would otherwise point to a released item.
    Current = nullptr;
}
