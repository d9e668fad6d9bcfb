// DSDevInfo_KV582N_180100: readers of the model's device-information list (the bundle resource
// "PelvaDevice" of type "QL1"), the source's identity and the scan module's start dictionary.
//
// Every reader opens the file afresh from the path it is given (a leading "~" is the home folder),
// unless the object was made to keep its first reading, and answers its default when the file or
// the key is missing or out of range. Relative paths in
// the list ("InitPath", "SMPath", the profiles) are relative to the folder that holds the list,
// the bundle's Resources folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cf/value.h"
#include "platform/twain/twain.h"

class DSDevInfo_KV582N_180100 {
public:
    // KeepFirst: the first list read well is kept, and later questions about the same path are
    // answered from it. The source's open asks some twenty questions of a list that does not
    // change while it opens; a reading that failed is not kept. A keeping reader serves one thread.
    enum class Reading { Afresh, KeepFirst };
    explicit DSDevInfo_KV582N_180100(Reading reading = Reading::Afresh);
    struct Kept;

    // Fills *identity from the list: the host's Id (when host is given), version numbers, language
    // 13, country 1, "Version", protocol 2, groups control and image with DF_DS2, "PELVA",
    // "Quillora", "DSName" (C strings); then copies the whole record into *host. Nothing happens,
    // and false is answered, when the file cannot be read.
    bool getDevIdentity(pTW_IDENTITY identity, pTW_IDENTITY host, const std::string& path) const;

    // Fills the start dictionary in the order of its keys and makes the preference folders.
    // Nothing happens without a dictionary or a readable file.
    void createSMStartDic(cf::Dictionary dic, const std::string& path, std::string_view appOverride) const;
    // "QL_VERSION" and "DEVICE_NAME" of the usage log.
    void createALMTwainParam(cf::Dictionary dic, const std::string& path) const;

    std::optional<std::string> getDSNameString(const std::string& path) const;
    std::optional<std::string> getUIMInitPath(const std::string& path) const;
    // "PrefPath" with its "%@" replaced by the home folder.
    std::optional<std::string> getDSPrefPath(const std::string& path) const;
    std::optional<std::string> getPaperProfilePath(const std::string& path) const;
    std::optional<std::string> getNegaProfilePath(const std::string& path) const;
    std::optional<std::string> getPosiProfilePath(const std::string& path) const;

    std::int32_t getDSLangNum(const std::string& path) const;
    std::int32_t getDeviceFunction(const std::string& path) const;
    std::int32_t getADFFunction(const std::string& path) const;
    std::int32_t getNetworkFunction(const std::string& path) const;
    std::int32_t getLUNEFunction(const std::string& path) const;
    std::int32_t get16bitFunction(const std::string& path) const;
    std::int32_t getModelYear(const std::string& path) const;
    std::int32_t getCancelInterval(const std::string& path) const;
    std::int32_t getThreshold(const std::string& path) const;
    std::int32_t getMaxDriverHeight(const std::string& path) const;
    std::int32_t getMaxDriverWidth(const std::string& path) const;
    std::int32_t getMaxDriverWidth16(const std::string& path) const;
    double getMaxScanSize(const std::string& path) const;

private:
    std::shared_ptr<Kept> mKept;  // null when every reader reads afresh
};

namespace ds {

// The list's "PrefPath" made into a folder: the first "%@" becomes `home`, taken literally; every
// other character, "%" sequences included, stays as it is (the value is never a format).
std::string expandPrefPath(std::string_view prefPath, std::string_view home);

// An identity string holds at most this many bytes with its NUL.
inline constexpr std::size_t kIdentityStringBytes = 33;
// Stores text as a C string in a 34-byte TWAIN string: the UTF-8 bytes, the rest zero; text of
// kIdentityStringBytes bytes or more gives the empty string.
void setIdentityString(TW_STR32& field, std::string_view text);

}  // namespace ds
