// The colour-masking matrix and winding-curve readers (modules 0x10B00 and 0x10C00).
#include <algorithm>
#include <cstring>
#include <iterator>

#include "filters/tone_colour/racs/racs_params.h"

using namespace racs;

namespace {

// Finds a sub-block of the parameter container, walks its descriptors to a data offset and decodes
// the record there into doubles or curve points. The matrix entry point chains find, pickMatrix
// and readMatrix, stopping at the first error, then lets normalize scale the result in place
// before it is copied out. The winding entry point shares find but walks the descriptors itself.
// Descriptor offsets come from the container, so they are tested with has before the data behind
// them is read. When the lookup fails, both entry points still write a defined result, an identity
// matrix or a placeholder profile, beside the error code.
struct Found {
    const std::uint8_t* bytes = nullptr;
    std::uint64_t size = 0;
    bool has(std::uint64_t at, std::uint64_t length) const { return fits(at, length, size); }
    // No bounds check here: the caller must already have established with has that these bytes
    // exist.
    std::uint32_t u32(std::uint64_t at) const { return ConvertIntelDWORDtoDWORD(bytes + at); }
    std::uint16_t u16(std::uint64_t at) const { return ConvertIntelWORDtoWORD(bytes + at); }
};

// place counts from the start of the container, while the offsets in descriptors count from the
// start of the sub-block. Rebasing bytes here lets later code use those offsets directly.
std::uint8_t find(std::uint32_t module, std::uint16_t subId, std::uint32_t size, const void* container, Found& out) {
    std::uint32_t subSize = 0, place = 0;
    const std::uint32_t r =
        SeekImageProcessingSubParameterBlock(module, nullptr, subId, size, container, nullptr, &subSize, &place);
    if (r != kOK) return static_cast<std::uint8_t>(r);
    out.bytes = static_cast<const std::uint8_t*>(container) + place;
    out.size = subSize;
    return kOK;
}

// Doubles per row: 0x304 gives 4, so a full matrix takes 3 * 4 * 8 = 96 bytes. Zero marks an
// unknown kind, which the entry point refuses.
std::uint16_t columnsOf(std::uint16_t kind) {
    switch (kind) {
    case 0x303: return 3;
    case 0x304: return 4;
    case 0x309: return 9;
    default: return 0;
    }
}

bool knownNormalization(std::uint16_t n) {
    return n == 0 || n == 0x100 || n == 0x210 || n == 0x220 || n == 0x310 || n == 0x320;
}

// Runs before the request is validated, so a refused request still leaves these values in the
// caller's record.
void defaultInfo(ColorMaskingInfo* info) {
    *info = ColorMaskingInfo{};
    info->documentType = 0xF000;
    info->variant = 15;
    info->matrixType = 0xFFFF;
    info->normalization = 0x100;
    info->dataWord = 0xFFFF;
    std::fill(std::begin(info->extra), std::end(info->extra), 1.0);
}

// Rows have nine slots whatever was stored. A three-term matrix leaves slots 3 to 8 at zero, so it
// can be summed over nine terms or copied out with four or nine columns without special cases.
struct MatrixData {
    double m[3][9] = {};
    double offset[3] = {}, scale[3] = {1, 1, 1}, extra[6] = {};
    std::uint16_t reportedKind = 0, normalization = 0, dataWord = 0, kind = 0;
};

// Picks the descriptor: the exact letter first, a variant-0 '3' matrix as the fallback.
std::uint8_t pickMatrix(const Found& sub, const ColorMaskingRequest& r, std::uint64_t& data, char& letter) {
    if (!sub.has(kDescriptorCountAt, 4)) return kOutsideContainer;
    // Bounds the walk however large the stored count is; descriptors past the limit are not looked
    // at.
    const std::uint32_t count = std::min(sub.u32(kDescriptorCountAt), kMatrixDescriptorsScanned);
    const char wanted = r.matrixKind == 0x309 ? '9' : '3';
    bool fallback = false;
    std::uint64_t fallbackAt = 0;
    for (std::uint32_t j = 0; j < count; ++j) {
        const std::uint64_t d = kDescriptorsAt + std::uint64_t{kDescriptorBytes} * j;
        // A descriptor cut off by the end of the sub-block fails the whole search, even if a
        // fallback has already been noted.
        if (!sub.has(d, kDescriptorBytes)) return kOutsideContainer;
        if (sub.bytes[d] != r.matrixType || sub.bytes[d + 1] != 0) continue;
        if (static_cast<char>(sub.bytes[d + 2]) == wanted) {
            // The offset is still unchecked here; readMatrix tests the whole data record before
            // reading it.
            data = sub.u32(d + 12);
            letter = wanted;
            return kOK;
        }
        // Reached only for a '9' request, since a wanted '3' has already returned. Later matches
        // overwrite earlier ones, so the last '3' wins.
        if (sub.bytes[d + 2] == '3') {
            fallback = true;
            fallbackAt = sub.u32(d + 12);
        }
    }
    const std::uint16_t mode = r.format & 0xF;
    // Only formats 8 and 9 accept the substitute. With format 8, a 0x309 request that finds just a
    // '3' matrix gets three coefficients and six zeros per row; with format 0 it gets kNoMatrix.
    if (!fallback || (mode != 8 && mode != 9)) return kNoMatrix;
    data = fallbackAt;
    letter = '3';
    return kOK;
}

std::uint8_t readMatrix(const Found& sub, std::uint64_t at, char letter, MatrixData& m) {
    if (!sub.has(at, kMatrixDataBytes)) return kOutsideContainer;
    const std::uint8_t* p = sub.bytes + at;
    m.kind = ConvertIntelWORDtoWORD(p + kMatrixKindAt);
    // Letter and record must agree, because the letter decides how many coefficients per row are
    // read below.
    if ((letter == '3' && m.kind != 0x303) || (letter == '9' && m.kind != 0x309)) return kBadEntrySize;
    m.reportedKind = ConvertIntelWORDtoWORD(p + kMatrixReportedKindAt);
    m.normalization = ConvertIntelWORDtoWORD(p + kMatrixNormalizationAt);
    m.dataWord = ConvertIntelWORDtoWORD(p + kMatrixDataWordAt);
    // Coefficients are signed integers over a common divisor: -512 with divisor 1024 becomes -0.5.
    // A zero divisor is read as 1 to keep the division finite.
    std::uint32_t divisor = ConvertIntelDWORDtoDWORD(p + kMatrixDivisorAt);
    if (divisor == 0) divisor = 1;
    const int n = letter == '9' ? 9 : 3;
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < n; ++k) {
            const auto v =
                static_cast<std::int32_t>(ConvertIntelDWORDtoDWORD(p + kMatrixRowsAt + kMatrixRowBytes * row + 4 * k));
            // v must become a double first: against the unsigned divisor, integer division would
            // lose the fraction and turn a negative v into a large positive number.
            m.m[row][k] = static_cast<double>(v) / divisor;
        }
    if (sub.u32(0) == 1) {
        static constexpr std::uint32_t kExtra[6] = {164, 168, 172, 180, 184, 188};
        for (int k = 0; k < 6; ++k) m.extra[k] = static_cast<double>(ConvertIntelDWORDtoDWORD(p + kExtra[k])) / divisor;
    } else {
        // Code 0x101 matters later: normalize maps it to 0x100, so this matrix stays unscaled
        // unless the request names a normalisation itself.
        for (double& e : m.extra) e = 1024.0 / divisor;
        m.normalization = 0x101;
        m.dataWord = 0;
    }
    return kOK;
}

// Returns the normalisation used (0x100 when none).
std::uint16_t normalize(MatrixData& m, std::uint16_t requested, std::uint16_t columns) {
    std::uint16_t n = requested;
    // A request of 0 defers to the matrix: 0x101 means none, 0x310, 0x320 and 0x220 are kept, and
    // any other stored code becomes 0x210.
    if (n == 0) {
        const std::uint16_t d = m.normalization;
        n = d == 0x101 ? 0x100 : (d == 0x310 || d == 0x320 || d == 0x220) ? d : 0x210;
    }
    if (m.reportedKind != 0x303 || n == 0x100) return 0x100;
    // Three columns have no room for an offset term, so the 0x3xx forms drop to the 0x2xx forms,
    // which only scale.
    if (columns == 3 && n == 0x310) n = 0x210;
    if (columns == 3 && n == 0x320) n = 0x220;
    const double u = (n & 0xF00) == 0x300 ? 1.0 : 0.0;
    double neg[3], pos[3];
    for (int r = 0; r < 3; ++r) {
        neg[r] = pos[r] = 0;
        // For inputs between 0 and 1, these sums are the lowest and highest values the row can
        // produce.
        for (int k = 0; k < 9; ++k) (m.m[r][k] < 0 ? neg[r] : pos[r]) += m.m[r][k];
    }
    // Each row is scaled on its own. With 0x310 and four columns, the row 1.5, -0.25, -0.25 has
    // offset 0.5 and scale 1 / 2.0, giving 0.75, -0.125, -0.125 and offset term 0.25, so its
    // output spans exactly 0 to 1.
    if ((n & 0xF0) == 0x10) {
        for (int r = 0; r < 3; ++r) {
            m.offset[r] = neg[r] < 0 ? -neg[r] * u : 0.0;
            // The floor avoids dividing by zero when a row has no positive coefficient and no
            // offset.
            m.scale[r] = 1.0 / std::max(1e-7, pos[r] + m.offset[r]);
        }
    } else {
        // All rows share one offset and scale, taken from the extremes, so the proportions between
        // rows are kept.
        const double minNeg = std::min({neg[0], neg[1], neg[2]}), maxPos = std::max({pos[0], pos[1], pos[2]});
        const double offset = minNeg < 0 ? -minNeg * u : 0.0;
        for (int r = 0; r < 3; ++r) {
            m.offset[r] = offset;
            m.scale[r] = 1.0 / std::max(1e-7, maxPos + offset);
        }
    }
    for (int r = 0; r < 3; ++r) {
        for (double& v : m.m[r]) v *= m.scale[r];
        if (columns == 4) m.m[r][3] = m.offset[r] * m.scale[r];
    }
    return n;
}

// Packs rows at the requested width: with four columns, row 1 starts at out[4].
void writeMatrix(double* out, const MatrixData& m, std::uint16_t columns) {
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < columns; ++k) out[r * columns + k] = m.m[r][k];
}

}  // namespace

extern "C" {

std::uint8_t GetColorMaskingMatrix(const char*, const ColorMaskingRequest* request, ColorMaskingInfo* info,
                                   std::uint32_t* matrixBytes, double* matrix, std::uint32_t containerSize,
                                   const void* container) {
    ColorMaskingInfo scratch;
    if (!info) info = &scratch;
    defaultInfo(info);
    if (!request || !matrix) return kBufferTooSmall;
    const ColorMaskingRequest r = *request;
    const std::uint16_t columns = columnsOf(r.matrixKind);
    std::uint8_t v = kOK;
    if (r.format != 0 && r.format != 8 && r.format != 9)
        v = kBadFormat;
    else if (!knownDocumentType(r.documentType))
        v = kBadDocumentType;
    else if (!((r.matrixType >= 1 && r.matrixType <= 5) || r.matrixType == 15))
        v = kBadMatrixType;
    else if (!knownNormalization(r.normalization))
        v = kBadNormalization;
    else if (columns == 0)
        v = kBadMatrixKind;
    else if (r.bufferSize < 24 * columns)
        v = kBufferTooSmall;
    if (v != kOK) return v;

    MatrixData m;
    Found sub;
    std::uint64_t data = 0;
    char letter = '3';
    std::uint8_t e = find(kModuleMasking, r.documentType, containerSize, container, sub);
    if (e == kOK) e = pickMatrix(sub, r, data, letter);
    if (e == kOK) e = readMatrix(sub, data, letter, m);
    // Set once the request is accepted, even if the lookup failed, because a matrix of this size
    // is written either way.
    if (matrixBytes) *matrixBytes = 24u * columns;
    if (e != kOK) {
        // With four columns the ones land on elements 0, 5 and 10.
        std::fill(matrix, matrix + 3 * columns, 0.0);
        for (int d = 0; d < 3; ++d) matrix[d * columns + d] = 1.0;
        info->matrixKind = 0x303;
        info->rows = 3;
        info->columns = columns;
        info->documentType = r.documentType;
        return e;
    }
    const std::uint16_t used = normalize(m, r.normalization, columns);
    writeMatrix(matrix, m, columns);
    info->matrixKind = (used == 0x310 || used == 0x320) ? 0x304 : r.matrixKind;
    info->rows = 3;
    info->columns = columns;
    info->documentType = r.documentType;
    info->variant = 0;
    info->matrixType = r.matrixType;
    info->normalization = used;
    info->dataWord = m.dataWord;
    for (int row = 0; row < 3; ++row) {
        info->rowOffset[row] = m.offset[row];
        info->rowScale[row] = m.scale[row];
        for (int k = 0; k < 3; ++k) info->matrix3x3[row * 3 + k] = m.m[row][k];
        for (int k = 0; k < 4; ++k) info->matrix3x4[row * 4 + k] = k < columns ? m.m[row][k] : 0.0;
    }
    std::copy(std::begin(m.extra), std::end(m.extra), info->extra);
    return kOK;
}

std::uint8_t GetWindingCurveProfile(const char*, const WindingCurveRequest* request, std::uint16_t status[2],
                                    std::uint32_t* profileSize, WindingCurveProfile* profile,
                                    std::uint32_t containerSize, const void* container) {
    auto setStatus = [&](std::uint16_t type, std::uint16_t variant) {
        if (status) status[0] = type, status[1] = variant;
    };
    if (!request || !profile) {
        setStatus(0xF000, 15);
        return kBufferTooSmall;
    }
    const WindingCurveRequest r = *request;
    std::uint8_t v = kOK;
    if (r.format != 0 && r.format != 8 && r.format != 9)
        v = kBadFormat;
    else if (!knownDocumentType(r.documentType))
        v = kBadDocumentType;
    else if (r.bufferSize < static_cast<std::int32_t>(kWindingProfileBytes))
        v = kBufferTooSmall;
    // A refused request changes only the status; the profile and its size are left as they were.
    if (v != kOK) {
        setStatus(0xF000, 15);
        return v;
    }
    auto fail = [&](std::uint8_t code) {
        *profile = WindingCurveProfile{};
        profile->pointCount = 2;
        if (profileSize) *profileSize = kWindingProfileBytes;
        setStatus(0xF000, 15);
        return code;
    };
    Found sub;
    if (const std::uint8_t e = find(kModuleWinding, r.documentType, containerSize, container, sub); e != kOK)
        return fail(e);
    if (profileSize) *profileSize = kWindingProfileBytes;
    if (!sub.has(kDescriptorCountAt, 4)) return fail(kOutsideContainer);
    const std::uint32_t count = std::min(sub.u32(kDescriptorCountAt), kMatrixDescriptorsScanned);
    for (std::uint32_t j = 0; j < count; ++j) {
        const std::uint64_t d = kDescriptorsAt + std::uint64_t{kDescriptorBytes} * j;
        if (!sub.has(d, kDescriptorBytes)) return fail(kOutsideContainer);
        // The first variant-0 descriptor decides the result: if its data is bad the call fails,
        // and no later descriptor is tried.
        if (sub.bytes[d + 1] != 0) continue;
        const std::uint64_t at = sub.u32(d + 12);
        if (!sub.has(at, kWindingProfileBytes)) return fail(kOutsideContainer);
        // Keeps pointCount within the points array, so a caller can loop up to it.
        if (ConvertIntelDWORDtoDWORD(sub.bytes + at) > kWindingMaxPoints) return fail(kBufferTooSmall);
        const std::uint8_t* p = sub.bytes + at;
        profile->pointCount = ConvertIntelDWORDtoDWORD(p);
        profile->value = ConvertIntelDWORDtoDWORD(p + 4);
        // Copies every slot, not just the first pointCount. Pairs are interleaved after two header
        // words: point 2 has x at byte 24 and y at byte 28.
        for (std::uint32_t k = 0; k < kWindingMaxPoints; ++k) {
            profile->points[k].x = ConvertIntelDWORDtoDWORD(p + 8 + 8 * k);
            profile->points[k].y = ConvertIntelDWORDtoDWORD(p + 12 + 8 * k);
        }
        setStatus(r.documentType, 0);
        return kOK;
    }
    return fail(kNoProfile);
}

}  // extern "C"
