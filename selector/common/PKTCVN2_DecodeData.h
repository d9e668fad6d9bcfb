// The supported-model list ships scrambled ("ScanData.DAT"): 16-bit words that four stages turn
// into one model name per line. The scheme's constants are our own; `encode_scandata` is the
// matching encoder the build uses to make the resource from its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kScanDataStride = 3;          // first stage: every third word has its bytes exchanged
inline constexpr unsigned kScanDataFractionNumerator = 3;  // second and fourth stages: 3/8 of the sum
inline constexpr unsigned kScanDataFractionDenominator = 8;
inline constexpr std::uint16_t kScanDataKey[] = {0x5A3C, 0x1E77, 0xC4A1, 0x0B52, 0x9F0D, 0x3366, 0xE819, 0x7420};

class PKTCVN2_DecodeData {
public:
    // None when the file cannot be read or holds fewer than three words.
    std::optional<std::vector<std::string>> decode_data(const std::string& path) const;
    // The same over the resource's bytes (words in little-endian order, an odd last byte ignored).
    std::optional<std::vector<std::string>> decodeBytes(const std::uint8_t* bytes, std::size_t size) const;

    // The stages over n words; every buffer holds at least n + 1 words of input where the stage
    // reads the word at its length. False when a length does not fit.
    bool decoding_3(std::vector<std::uint16_t>& data, std::size_t n) const;
    bool decode_data_1(std::vector<std::uint16_t>& out, const std::vector<std::uint16_t>& in, std::size_t n) const;
    bool decode_data_2(std::vector<std::uint16_t>& out, const std::vector<std::uint16_t>& in, std::size_t n) const;
    // The lines of a text, each without its newline; what follows the last newline is dropped.
    static std::vector<std::string> outArrayFromDecodeString(std::string_view text);
    static std::uint16_t get_UINT16(const std::uint8_t* address);
};

// The resource bytes for a text of lines (each line ended by a newline).
std::vector<std::uint8_t> encode_scandata(std::string_view text);
