// A data source that only tells its identity: the product name is the bytes of "TWAINProductName"
// (data or string) in its bundle's Info.plist, copied into the 34-byte field as they are, so that
// tests can list malformed names and see unterminated ones refused. Every other triplet fails.
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/cf/bundle.h"
#include "platform/twain/twain.h"

namespace {

std::string productBytes() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&productBytes), &info) || !info.dli_fname) return {};
    // <bundle>/Contents/Linux/<executable>
    const auto bundlePath = std::filesystem::path(info.dli_fname).parent_path().parent_path().parent_path();
    const auto bundle = cf::Bundle::open(bundlePath.string());
    if (!bundle) return {};
    const cf::Value name = bundle->infoDictionary().get("TWAINProductName");
    if (const auto* bytes = name.data()) return std::string(bytes->begin(), bytes->end());
    return name.stringValue();
}

}  // namespace

extern "C" TW_UINT16 DS_Entry(pTW_IDENTITY, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData) {
    if (DG != DG_CONTROL || DAT != DAT_IDENTITY || MSG != MSG_GET || !pData) return TWRC_FAILURE;
    auto* identity = static_cast<pTW_IDENTITY>(pData);
    const TW_UINT32 id = identity->Id;
    *identity = TW_IDENTITY{};
    identity->Id = id;
    identity->ProtocolMajor = TWON_PROTOCOLMAJOR;
    identity->ProtocolMinor = TWON_PROTOCOLMINOR;
    identity->SupportedGroups = DG_CONTROL | DG_IMAGE;
    const std::string name = productBytes();
    std::memcpy(identity->ProductName, name.data(), std::min(name.size(), sizeof identity->ProductName));
    return TWRC_SUCCESS;
}
