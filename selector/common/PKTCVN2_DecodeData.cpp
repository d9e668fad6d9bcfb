#include "selector/common/PKTCVN2_DecodeData.h"

#include <fstream>
#include <iterator>

namespace {

constexpr std::size_t kKeyLength = sizeof kScanDataKey / sizeof kScanDataKey[0];

std::uint16_t swapped(std::uint16_t w) { return static_cast<std::uint16_t>((w << 8) | (w >> 8)); }

// The first output word's correction: the fraction of in[0] + in[n] - in[1], the sum kept in 16 bits.
std::uint16_t correction(const std::vector<std::uint16_t>& in, std::size_t n) {
    const auto sum = static_cast<std::uint16_t>(in[0] + in[n] - in[1]);
    return static_cast<std::uint16_t>(sum * kScanDataFractionNumerator / kScanDataFractionDenominator);
}

}  // namespace

std::uint16_t PKTCVN2_DecodeData::get_UINT16(const std::uint8_t* address) {
    return static_cast<std::uint16_t>(address[0] | (address[1] << 8));
}

bool PKTCVN2_DecodeData::decoding_3(std::vector<std::uint16_t>& data, std::size_t n) const {
    if (n > data.size()) return false;
    for (std::size_t i = 0; i < n; i += kScanDataStride) data[i] = swapped(data[i]);
    return true;
}

bool PKTCVN2_DecodeData::decode_data_1(std::vector<std::uint16_t>& out, const std::vector<std::uint16_t>& in,
                                       std::size_t n) const {
    // Reads in[n] and in[1]: the input holds n + 1 words.
    if (n < 1 || in.size() < n + 1 || out.size() < n) return false;
    out[0] = static_cast<std::uint16_t>(in[0] - correction(in, n));
    for (std::size_t i = 1; i < n; ++i) out[i] = static_cast<std::uint16_t>(in[i] - out[i - 1]);
    return true;
}

bool PKTCVN2_DecodeData::decode_data_2(std::vector<std::uint16_t>& out, const std::vector<std::uint16_t>& in,
                                       std::size_t n) const {
    if (in.size() < n || out.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint16_t>(in[i] - kScanDataKey[i % kKeyLength]);
    return true;
}

std::vector<std::string> PKTCVN2_DecodeData::outArrayFromDecodeString(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl = text.find('\n'); nl != std::string_view::npos; nl = text.find('\n', start)) {
        lines.emplace_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

std::optional<std::vector<std::string>> PKTCVN2_DecodeData::decodeBytes(const std::uint8_t* bytes,
                                                                        std::size_t size) const {
    const std::size_t n = size / 2;
    if (n < 3) return std::nullopt;
    // Every stage buffer has n words, so the word each stage reads at its length is there.
    std::vector<std::uint16_t> work(n), second(n), third(n), fourth(n);
    for (std::size_t i = 0; i < n; ++i) work[i] = get_UINT16(bytes + 2 * i);
    if (!decoding_3(work, n) || !decode_data_1(second, work, n - 1) || !decode_data_2(third, second, n - 1) ||
        !decode_data_1(fourth, third, n - 2))
        return std::nullopt;
    std::string text;
    for (std::size_t i = 0; i < n - 2; ++i) {
        const char c = static_cast<char>(fourth[i] & 0xFF);
        if (c == '\0') break;
        text.push_back(c);
    }
    return outArrayFromDecodeString(text);
}

std::optional<std::vector<std::string>> PKTCVN2_DecodeData::decode_data(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodeBytes(bytes.data(), bytes.size());
}

std::vector<std::uint8_t> encode_scandata(std::string_view text) {
    // The characters and two zero words, so that the fourth stage spans at least two words (its
    // first word's correction needs a free word at the stage's length).
    std::vector<std::uint16_t> chars(text.begin(), text.end());
    for (std::uint16_t& c : chars) c &= 0xFF;
    chars.push_back(0);
    chars.push_back(0);
    const std::size_t m = chars.size();  // the fourth stage's length; n = m + 2
    // Undoes the second and fourth stages: out over `length` words from an input of length + 1,
    // with the word at the length chosen so that the first word's correction is zero.
    const auto undoDifferences = [](const std::vector<std::uint16_t>& out, std::size_t length) {
        std::vector<std::uint16_t> in(length + 1);
        in[0] = out[0];
        for (std::size_t i = 1; i < length; ++i) in[i] = static_cast<std::uint16_t>(out[i] + out[i - 1]);
        in[length] = static_cast<std::uint16_t>(in[1] - in[0]);
        return in;
    };
    std::vector<std::uint16_t> third = undoDifferences(chars, m);  // m + 1 words
    std::vector<std::uint16_t> second(third.size());
    for (std::size_t i = 0; i < third.size(); ++i)
        second[i] = static_cast<std::uint16_t>(third[i] + kScanDataKey[i % kKeyLength]);
    std::vector<std::uint16_t> first = undoDifferences(second, second.size());  // m + 2 words
    for (std::size_t i = 0; i < first.size(); i += kScanDataStride) first[i] = swapped(first[i]);
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t w : first) {
        bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    return bytes;
}
