// The engine program's run: one photo from the image file named in the shared segment, corrected
// in place, the face count back into the segment; the answer is the exit status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/vxm_records.h"

#include "engine/program/vxm_shared_header.h"

namespace vxm {

int RunEngineProgram(int argc, const char* const* argv);

// The header's sizes and path, checked before anything is read: 0 when sound, else 115.
int CheckSharedHeader(const VXMSharedHeader& header);

// One engine run over a file image of the header's size (`size` bytes): corrected in place. Answers
// 0, 112 or 115 and the face count; with timeLog, also the run's time log (its stages' stamps).
int CorrectImage(const VXMSharedHeader& header, uint8_t* pixels, size_t size, int32_t& faceCount,
                 std::vector<VXMDebugTime>* timeLog = nullptr);

// The engine's data file: Resources/vxm_engine.dat of the bundle whose Contents/Linux holds the
// running program, unless a path was set (the tests that run the program inside themselves). A
// missing or bad file leaves the steps that need its tables out.
std::string EngineDataPath();
void SetEngineDataPath(const std::string& path);

}  // namespace vxm
