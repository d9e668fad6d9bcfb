#include "devices/lld/transport/scanner_address.h"

#include "platform/cf/plist.h"

std::int32_t CreateScannerAddress(cf::Bytes* address, const char* vendor, const char* product, const char* location) {
    if (!address) return -1;
    address->clear();
    if (!vendor || !product || !location) return -1;
    try {
        cf::Dictionary d;
        d.set(kAddressVendorKey, vendor);
        d.set(kAddressProductKey, product);
        d.set(kAddressLocationKey, location);
        const auto xml = cf::writePlist(d);
        if (!xml) return -1;
        address->assign(xml->begin(), xml->end());
        return 0;
    } catch (...) {
        address->clear();
        return -1;
    }
}
