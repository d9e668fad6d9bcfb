// The engine data file's writer side: the text sources, their generator recipes, the file
// writer and the dump (FORMAT.md). Used by vxmdata and the tests; the engine only reads.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace vxm::data {

struct SourceSection {
    uint32_t tag = 0;
    uint32_t layout = 0;
    std::vector<double> values;
};

// Parses one source text; false with a message naming the line on a fault.
bool ParseSource(const std::string& text, const std::string& name, std::vector<SourceSection>& out, std::string& error);
// Every *.vxs file of a folder, in name order.
bool ParseSourceFolder(const std::string& folder, std::vector<SourceSection>& out, std::string& error);

// The file's bytes; false when two sections share a tag or a value does not fit its layout.
bool WriteDataFile(const std::vector<SourceSection>& sections, std::vector<uint8_t>& out, std::string& error);

// The directory with each section's state, then every sound section as source text that builds
// back to the same section.
void DumpDataFile(const std::vector<uint8_t>& bytes, std::ostream& out);

std::string TagName(uint32_t tag);

}  // namespace vxm::data
