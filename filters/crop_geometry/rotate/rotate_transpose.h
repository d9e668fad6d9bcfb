// The transpose under every quarter turn: pixels of 1, 2, 3 or 6 bytes moved from source rows into
// destination rows through registers, small blocks at a time inside cache tiles. The widest
// instruction form the processor has is chosen at run time; a plain form serves any processor.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rotate_kernels {

// The instruction forms, narrowest first. SSE2 serves 1 and 2 bytes a pixel; AVX2 and AVX-512
// (with byte permutes for 3 and 6 bytes) serve every size. A size a form does not serve takes the
// next narrower one that does.
enum class Form : std::uint8_t { plain, sse2, avx2, avx512 };

// The widest form the transposes may take from now on (avx512: all the processor has, the
// default), so that tests hold every form against the same reference. Process-wide; answers the
// limit before.
Form limitFormsForTesting(Form widest);

// The form a transpose of `p` bytes a pixel takes now.
Form formFor(std::size_t p);

// Pixel r of the destination row at dst + c * dstStride becomes pixel c of the source row at
// src + r * srcStride, for r < rows and c < cols. Strides are in bytes and may be negative, which
// turns a transpose into either quarter turn. Source and destination do not overlap.
void transpose(const std::uint8_t* src, std::ptrdiff_t srcStride, std::uint8_t* dst, std::ptrdiff_t dstStride,
               std::int64_t rows, std::int64_t cols, std::size_t p);

}  // namespace rotate_kernels
