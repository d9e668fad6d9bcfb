// ScanInterface_5: the preview-data commands: backup and resume of the last preview, its release,
// pixel and histogram requests, the automatic crop frame, and scaling and colour balance of a
// picture in the poster's memory.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "filters/crop_geometry/acrop/acrop_filter.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/session/sm_commands.h"

using namespace sm;

namespace {

// Sets how many stad_tbl entries backup and resume walk and how many table file names the clean-up
// looks for. Resume refuses a saved state whose kStadInfo array has another length, so a changed
// count makes earlier backups fail at step 8.
constexpr std::int32_t kStadSlots = kScanInfoMaxCrops;

// A key's value: absent, a number, or of another kind.
struct Entry {
    bool present = false;
    bool number = false;
    std::int64_t value = 0;
};
// Keeps a missing key apart from one of the wrong kind: the first gives present = false, the
// second present = true with number = false. Resume tolerates the first and counts the second as a
// failure. In both cases value is 0.
Entry Read(const cf::Dictionary& d, const char* key) {
    const cf::Value v = d.get(key);
    if (v.isNull()) return {};
    if (!v.isNumber()) return {true, false, 0};
    return {true, true, v.intValue()};
}

// The address of a pointer value that covers `bytes`, else null.
void* Covering(const cf::Value& v, std::uint64_t bytes) {
    // Only the stated size is compared with the need; what the memory holds is for the caller to
    // know. A null address fails even when the size would do.
    const cf::PointerRef* p = v.pointer();
    if (!p || !p->address || p->size < bytes) return nullptr;
    return p->address;
}

// The object of a post as the answer carrier: only a module without a sender filter receives
// carriers there (a bound module's posts carry its data source).
template <class T>
T* Carrier(const ns::Notification& n, const void* senderFilter) {
    if (senderFilter || !n.object) return nullptr;
    return static_cast<T*>(const_cast<void*>(n.object));
}

// The rectangle of "FocusCropItem" clipped to the bitmap (both corners inclusive); nullopt when
// the argument is malformed, an empty rectangle when it lies outside.
struct Rect {
    // The defaults describe an empty rectangle, since right = -1 lies before left = 0.
    std::int64_t left = 0, top = 0, right = -1, bottom = -1;
    bool empty() const { return right < left || bottom < top; }
    // Both corners belong to the rectangle, hence the + 1 on each side: left 2, right 4, top 1,
    // bottom 1 gives 3 x 1 = 3 pixels.
    std::int64_t pixels() const { return empty() ? 0 : (right - left + 1) * (bottom - top + 1); }
};
std::optional<Rect> FocusRect(const cf::Dictionary& userInfo, const smBITMAP_5& b) {
    if (!userInfo) return std::nullopt;
    // The argument is a table of at least four corner references, of which only 0 (top left) and 2
    // (bottom right) are read. A shorter table counts as malformed.
    const auto* corners =
        static_cast<const cf::PointerRef*>(Covering(userInfo.get(kFocusCropItem), 4 * sizeof(cf::PointerRef)));
    if (!corners) return std::nullopt;
    // A corner is two 32-bit integers, x then y; a null or shorter reference gives null and makes
    // the whole argument malformed.
    const auto point = [&](int i) -> const std::int32_t* {
        const cf::PointerRef& p = corners[i];
        return p.address && p.size >= 2 * sizeof(std::int32_t) ? static_cast<const std::int32_t*>(p.address) : nullptr;
    };
    const std::int32_t* tl = point(0);
    const std::int32_t* br = point(2);
    if (!tl || !br) return std::nullopt;
    // Clipping moves each corner only against its own border, so a rectangle outside ends up
    // inverted. With width 100, corners x 120 to 150 become left 120 and right 99, which empty()
    // reports.
    Rect r{std::max<std::int64_t>(tl[0], 0), std::max<std::int64_t>(tl[1], 0),
           std::min<std::int64_t>(br[0], std::int64_t{b.width} - 1),
           std::min<std::int64_t>(br[1], std::int64_t{b.height} - 1)};
    return r;
}

// The histogram bitmap when it can be read as 8-bit RGB rows in memory.
const smBITMAP_5* HistogramSource(const std::shared_ptr<smBITMAP_5>& b) {
    if (!b || !b->GetBitmapPointer() || b->samples != 3 || b->depth != 8 || b->width <= 0 || b->height <= 0)
        return nullptr;
    // The last row needs only its pixels, not the padding behind them: width 10, height 4 and a
    // row step of 32 need 3 x 32 + 30 = 126 bytes.
    const std::uint64_t need =
        (static_cast<std::uint64_t>(b->height) - 1) * b->lineBytesNL + static_cast<std::uint64_t>(b->width) * 3;
    // The row step must hold a full line of pixels and the block must reach the end of the last
    // row. ForEachPixel relies on both, as it does no checks of its own.
    if (b->lineBytesNL < static_cast<std::uint64_t>(b->width) * 3 ||
        static_cast<std::uint64_t>(b->GetBitmapSize()) < need)
        return nullptr;
    return b.get();
}

// Calls f with a pointer to the first of the three samples of each pixel, row by row. The
// rectangle must already be clipped by FocusRect to the same bitmap; an empty one makes no call.
template <class F>
void ForEachPixel(const smBITMAP_5& b, const Rect& r, F f) {
    for (std::int64_t y = r.top; y <= r.bottom; ++y) {
        const std::uint8_t* p = b.GetBitmapPointer() + static_cast<std::uint64_t>(y) * b.lineBytesNL + r.left * 3;
        for (std::int64_t x = r.left; x <= r.right; ++x, p += 3) f(p);
    }
}

// The picture arguments of "ResizeBitmap" and "ExecuteHSL": sizes and addresses that cover them.
struct Picture {
    std::int32_t width = 0, height = 0;
    std::uint8_t* pixels = nullptr;
};
std::optional<Picture> PictureArg(const cf::Dictionary& d, const char* w, const char* h, const char* bitmap) {
    const Entry ew = Read(d, w), eh = Read(d, h);
    // The width limit keeps 6 x width, the two line halves of ResizeBitmap, within 32 bits.
    // Together with the height limit it also keeps width x height x 3 far below the 64-bit range,
    // so the size compared in Covering cannot wrap.
    if (!ew.number || !eh.number || ew.value <= 0 || eh.value <= 0 || ew.value > INT32_MAX / 6 || eh.value > INT32_MAX)
        return std::nullopt;
    // Rows are packed without padding: a 5 x 2 picture needs 30 bytes. The line steps in
    // ResizeBitmap and ExecuteHSL depend on this layout.
    const std::uint64_t bytes = static_cast<std::uint64_t>(ew.value) * static_cast<std::uint64_t>(eh.value) * 3;
    auto* p = static_cast<std::uint8_t*>(Covering(d.get(bitmap), bytes));
    if (!p) return std::nullopt;
    return Picture{static_cast<std::int32_t>(ew.value), static_cast<std::int32_t>(eh.value), p};
}

}  // namespace

// ---- backup and resume ----

std::int32_t ScanInterface_5::ScanModuleBackupMain() {
    if (!FileUtility) return -1;
    smif_files_5& files = *FileUtility;
    std::int32_t result = 0;
    cf::Dictionary state;
    state.set(kActionMode, ActionMode);
    // Presence is stored as 1 or -1, never 0, so resume can treat any other value as a damaged
    // state. The same coding serves the zoom picture, the multi-crop array and each table slot.
    state.set(kFILE_RAW, smBitmapRAW ? 1 : -1);
    state.set(kFILE_RAW_ZOOM, smBitmapRAWinZoom ? 1 : -1);
    state.set(kMC2_Array, MC2_Array ? 1 : -1);
    state.set(kMC2DuplicateAuto, MC2DuplicateAuto);
    // Without a block the size is saved as 0 whatever AgDataSize says, and resume then releases
    // its own block.
    const std::int32_t agSize = AgDataPtr ? AgDataSize : 0;
    state.set(kAG_SIZE, agSize);
    if (agSize > 0) state.set(kAG_DATA, cf::Value::data(AgDataPtr.get(), static_cast<std::size_t>(agSize)));
    state.set(kZoomStartX, ZoomStartX);
    state.set(kZoomStartY, ZoomStartY);
    state.set(kFilmType, filmTypeBefore);
    state.set(kFilmKind, filmKindBefore);
    // The position in this array is the slot number, which resume uses again to pick the table's
    // file.
    cf::Array stad;
    for (const auto& t : stad_tbl) stad.push_back(t ? 1 : -1);
    state.set(kStadInfo, stad);
    result = files.SavePropertyListToPreferences(kBackupStateFile, state);
    // A multi-crop preview cannot be backed up.
    if (ActionMode == kSMActionScan) result = -1;

    // Results are joined by OR, so a later success cannot hide an earlier failure: -1 | 0 stays
    // -1. The sum is 0 only when every step returned 0. All files are attempted even after a
    // failure or in a mode that cannot be backed up.
    result |= files.SaveBitmapPreferences(smBitmapRAW.get(), kBackupRawFile);
    result |= files.SaveBitmapPreferences(smBitmapRAWinZoom.get(), kBackupRawZoomFile);
    result |= files.SavePropertyListToPreferences(kBackupMultiCropFile, MC2_Array ? cf::Value(MC2_Array) : cf::Value());
    for (std::int32_t i = 0; i < kStadSlots; ++i) result |= files.SaveStadInfo(stad_tbl[i].get(), i);
    // A zoom preview without its multi-crop array is reported as failed, although the files have
    // been written by now.
    if (ActionMode == kSMActionZoomPreview && !MC2_Array) result = -1;
    return result;
}

void ScanInterface_5::RemoveMisplacedBackups(const std::string& folder) const {
    // With a trailing slash, folder and file name join into a path inside the folder, so nothing
    // can have landed beside it.
    if (folder.empty() || folder.back() == '/') return;
    std::vector<std::string> names{kBackupStateFile, kBackupRawFile, kBackupRawZoomFile, kBackupMultiCropFile};
    for (std::int32_t i = 0; i < kStadSlots; ++i) names.push_back(StadTableFileName(i));
    // The files lie beside the folder, named after it: one look at the folder that holds it rather
    // than a look-up per name (most starts find none of the 65).
    const std::size_t slash = folder.rfind('/');
    // For "/a/prev" the parent is "/a/" and the stem "prev"; a backup name X is then looked for as
    // "/a/prevX". A folder without a slash is searched for in the current directory.
    const std::string parent = slash == std::string::npos ? "." : folder.substr(0, slash + 1);
    const std::string_view stem = std::string_view(folder).substr(slash == std::string::npos ? 0 : slash + 1);
    DIR* dir = ::opendir(parent.c_str());
    if (!dir) return;
    // Names are gathered first and removed after the directory is closed, so the listing does not
    // change while it is being read.
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        // The name must be the stem followed by exactly one of the backup names. The size test
        // leaves out the folder itself, whose name equals the stem.
        if (name.size() > stem.size() && name.substr(0, stem.size()) == stem &&
            std::find(names.begin(), names.end(), name.substr(stem.size())) != names.end())
            found.emplace_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : found) {
        // Cutting the stem off the folder leaves the parent with its slash, or nothing for a
        // relative name without one.
        const std::string path = folder.substr(0, folder.size() - stem.size()) + name;
        // Only a regular file of that name: a link or a folder is not ours to remove.
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    }
}

// Fields are replaced step by step, with no way back. Only the two returns before step 2 leave the
// module as it was; a later -1 can come with part of the state already restored.
std::int32_t ScanInterface_5::ScanModuleResumeMain() {
    if (!FileUtility) return -1;
    const smif_files_5& files = *FileUtility;
    // 1.
    const cf::Dictionary state = files.NewNSDictionaryFromPropertyListFile(kBackupStateFile);
    if (!state) return -1;
    // 2.
    std::int32_t result = 0;
    ActionMode = static_cast<std::int32_t>(state.get(kActionMode).intValue(ActionMode));
    // The field takes whatever the loader left in the pointer, even when the result is an error. A
    // failed load that yields no bitmap therefore drops the picture held before.
    const auto loadBitmap = [&](std::shared_ptr<smBITMAP_5>& field, const char* name) {
        std::unique_ptr<smBITMAP_5> bitmap;
        const std::int32_t r = files.LoadBitmapPreferences(bitmap, name);
        field = std::move(bitmap);
        return r;
    };
    const Entry raw = Read(state, kFILE_RAW);
    // 1 loads the file; -1 or a missing key leaves the field alone; any other value or kind is a
    // failure. The zoom picture follows the same rule.
    if (raw.present && raw.number && raw.value == 1)
        result = loadBitmap(smBitmapRAW, kBackupRawFile);
    else if (raw.present && !(raw.number && raw.value == -1))
        result = -1;
    // 3.
    const Entry zoom = Read(state, kFILE_RAW_ZOOM);
    if (zoom.present && zoom.number && zoom.value == 1)
        result |= loadBitmap(smBitmapRAWinZoom, kBackupRawZoomFile);
    else if (zoom.present && !(zoom.number && zoom.value == -1))
        result = -1;
    // 4. The block takes what the file holds, at most its stated size; the rest stays zero.
    const Entry agSize = Read(state, kAG_SIZE);
    // A bad size keeps the present block and its size. A missing key passes this test and reads as
    // 0, so it releases the block in the next branch.
    if (agSize.present && (!agSize.number || agSize.value < 0 || agSize.value > INT32_MAX)) {
        result = -1;
    } else if (agSize.value == 0) {
        AgDataPtr.reset();
        AgDataSize = 0;
    } else {
        // Filled on the side and moved into AgDataPtr only when complete, so a failed allocation
        // leaves the old block and AgDataSize matching each other.
        SmBlock block = SmAllocate(static_cast<std::uint64_t>(agSize.value));
        if (!block) {
            result = -1;
        } else {
            std::memset(block.get(), 0, static_cast<std::size_t>(agSize.value));
            const cf::Value agData = state.get(kAG_DATA);
            if (const cf::Bytes* data = agData.data()) {
                std::memcpy(block.get(), data->data(), std::min<std::size_t>(data->size(), agSize.value));
                // A length that differs from the stated size is an error, but the block is still
                // installed. With a size of 100 and 60 bytes of data, 60 are copied, 40 stay zero
                // and the result is -1.
                if (data->size() != static_cast<std::size_t>(agSize.value)) result = -1;
            }
            AgDataPtr = std::move(block);
            AgDataSize = static_cast<std::int32_t>(agSize.value);
        }
    }
    // 5.
    ZoomStartX = state.get(kZoomStartX).realValue(0.0);
    ZoomStartY = state.get(kZoomStartY).realValue(0.0);
    filmTypeBefore = static_cast<std::int32_t>(state.get(kFilmType).intValue(0));
    filmKindBefore = static_cast<std::int32_t>(state.get(kFilmKind).intValue(0));
    // 6.
    MC2_Array = cf::Array::null();
    // The array was cleared just before, so a flag of -1 or a missing key ends with no multi-crop
    // data rather than that of an earlier preview.
    const Entry mc2 = Read(state, kMC2_Array);
    if (mc2.number && mc2.value == 1) {
        MC2_Array = files.NewNSArrayFromPropertyListFile(kBackupMultiCropFile);
        if (!MC2_Array) result = -1;
    } else if (mc2.present && !(mc2.number && mc2.value == -1)) {
        result = -1;
    }
    // 7.
    MC2DuplicateAuto = static_cast<std::int32_t>(state.get(kMC2DuplicateAuto).intValue(0));
    // 8. A table of another length than the slots is not this module's backup.
    const cf::Array stad = state.get(kStadInfo).array();
    if (!stad || stad.size() != static_cast<std::size_t>(kStadSlots)) return -1;
    for (std::int32_t i = 0; i < kStadSlots; ++i) {
        const cf::Value v = stad.at(static_cast<std::size_t>(i));
        // An entry that is not a number becomes 0, which is neither flag and so ends in the
        // failure branch below. One bad entry does not stop the remaining slots from loading.
        const std::int64_t flag = v.isNumber() ? v.intValue() : 0;
        if (flag == -1) continue;
        if (flag == 1)
            result |= files.LoadStadInfo(stad_tbl[i], i);
        else
            result = -1;
    }
    return result;
}

// The backup runs whether or not the poster gave a place for the answer; without one of at least
// 32 bits the result is simply dropped.
void ScanInterface_5::ScanModuleBackup2(const ns::Notification& n) {
    auto* answer =
        n.userInfo ? static_cast<std::int32_t*>(Covering(n.userInfo.get(kSMResult), sizeof(std::int32_t))) : nullptr;
    const std::int32_t r = ScanModuleBackupMain();
    if (answer) *answer = r;
}

// Same answer rule as ScanModuleBackup2: resume is carried out even when nobody can receive its
// result.
void ScanInterface_5::ScanModuleResume2(const ns::Notification& n) {
    auto* answer =
        n.userInfo ? static_cast<std::int32_t*>(Covering(n.userInfo.get(kSMResult), sizeof(std::int32_t))) : nullptr;
    const std::int32_t r = ScanModuleResumeMain();
    if (answer) *answer = r;
}

void ScanInterface_5::ClearPreview(const ns::Notification&) {
    smBitmapRAW.reset();
    // Drops only the module's own share. A pixel or histogram request that has already taken its
    // copy of the pointer keeps the bitmap alive until it returns.
    smBitmapHistgram.reset();
    MC2_Array = cf::Array::null();
    for (auto& t : stad_tbl) t.reset();
    PreviewExist = 0;
}

// ---- pixel and histogram ----

void ScanInterface_5::RequestPixelInfo(const ns::Notification& n) {
    // The answer travels through the post's object, so a module bound to a sender finds no carrier
    // and leaves the request unanswered.
    const auto* carrier = Carrier<const cf::PointerRef>(n, sender);
    auto* answer = carrier && carrier->address && carrier->size >= sizeof(std::int32_t)
                       ? static_cast<std::int32_t*>(carrier->address)
                       : nullptr;
    const std::shared_ptr<smBITMAP_5> bitmap = smBitmapHistgram;  // kept for the request
    const smBITMAP_5* b = HistogramSource(bitmap);
    if (!answer || !b) return;
    const auto rect = FocusRect(n.userInfo, *b);
    if (!rect) return;
    // Malformed corners returned above with the answer untouched, while a rectangle outside the
    // picture is answered with 0. This return also guards the division by count below.
    const std::int64_t count = rect->pixels();
    if (count == 0) {
        *answer = 0;
        return;
    }
    // 64-bit sums are needed: at 255 a sample, 32 bits would overflow after about 16.8 million
    // pixels.
    std::uint64_t sum[3] = {};
    ForEachPixel(*b, *rect, [&](const std::uint8_t* p) {
        sum[0] += p[0];
        sum[1] += p[1];
        sum[2] += p[2];
    });
    // The mean is cut, not rounded, and packed with the first sample highest. Pixels (10, 20, 30)
    // and (13, 20, 31) give sums 23, 40, 61, means 11, 20, 30 and the answer 0x0B141E.
    const auto mean = [&](int i) {
        return static_cast<std::int32_t>(sum[i] / static_cast<std::uint64_t>(count)) & 0xFF;
    };
    *answer = (mean(0) << 16) | (mean(1) << 8) | mean(2);
}

void ScanInterface_5::RequestHistgram(const ns::Notification& n) {
    const auto* carrier = Carrier<const cf::PointerRef>(n, sender);
    auto* counts = carrier && carrier->address && carrier->size >= 256 * sizeof(std::int32_t)
                       ? static_cast<std::int32_t*>(carrier->address)
                       : nullptr;
    const std::shared_ptr<smBITMAP_5> bitmap = smBitmapHistgram;
    const smBITMAP_5* b = HistogramSource(bitmap);
    if (!counts || !b || !n.userInfo) return;
    const auto rect = FocusRect(n.userInfo, *b);
    if (!rect) return;
    // Cleared only once every argument has passed, so a refused request leaves the poster's table
    // as it was, and an empty rectangle gives 256 zeros.
    std::fill(counts, counts + 256, 0);
    // A missing plane becomes -1, which matches no case below and leaves the table at zero.
    const std::int64_t plane = n.userInfo.get(kPlane).intValue(-1);
    ForEachPixel(*b, *rect, [&](const std::uint8_t* p) {
        switch (plane) {
        // All three samples go into the one table, so its entries add up to three times the pixel
        // count; the other planes add one per pixel.
        case 0:
            ++counts[p[0]];
            ++counts[p[1]];
            ++counts[p[2]];
            break;
        case 1:
        case 4:
        case 5: ++counts[p[0]]; break;
        case 2: ++counts[p[1]]; break;
        case 3: ++counts[p[2]]; break;
        default: break;
        }
    });
}

// ---- automatic crop ----

void ScanInterface_5::AutoCrop(const ns::Notification& n) {
    // The result dictionary is the post's object here, which works only without a sender filter.
    // AutoCrop2 takes it from userInfo instead and so serves a bound module too.
    const auto* target = Carrier<const cf::Dictionary>(n, sender);
    if (!n.userInfo || !target || !*target) return;
    AutoCropMain(n.userInfo, *target);
}

void ScanInterface_5::AutoCrop2(const ns::Notification& n) {
    if (!n.userInfo) return;
    const cf::Dictionary target = n.userInfo.get(kAutoCropPDic).dictionary();
    if (!target) return;
    AutoCropMain(n.userInfo, target);
}

// Shared end of both commands. The target receives kNewPoints only when the plug-in returns 0;
// every other way out leaves it unchanged.
void ScanInterface_5::AutoCropMain(const cf::Dictionary& userInfo, const cf::Dictionary& target) {
    // 1.
    const cf::Array points = userInfo.get(kPoints).array();
    // Four corners are demanded, though only the opposite ones, 0 and 2, set the starting frame.
    if (!points || points.size() < 4) return;
    const cf::Dictionary first = points.at(0).dictionary();
    const cf::Dictionary third = points.at(2).dictionary();
    if (!first || !third) return;
    // 2. The plug-in reads three bytes a pixel from rows in memory.
    const std::shared_ptr<smBITMAP_5> raw = smBitmapRAW;
    auto crop = SMOperation<ACROPAutoCropFn>(spam ? spam->ACROP.get() : nullptr, kACROPOpAutoCrop);
    // Positive sizes are also a precondition of clampTo: std::clamp is undefined when the upper
    // bound, size - 1, lies below 0.
    if (!raw || !crop || !raw->GetBitmapPointer() || raw->samples != 3 || raw->width <= 0 || raw->height <= 0 ||
        (raw->depth != 8 && raw->depth != 16))
        return;
    // Brings a coordinate onto the picture: with a size of 100, -5 becomes 0 and 100 becomes 99.
    const auto clampTo = [](std::int64_t v, std::int32_t size) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, std::int64_t{size} - 1));
    };
    // These four go in as the poster's frame and come back as the found one, since the plug-in
    // gets their addresses.
    std::int32_t left = clampTo(first.get(kX).intValue(0), raw->width);
    std::int32_t top = clampTo(first.get(kY).intValue(0), raw->height);
    std::int32_t right = clampTo(third.get(kX).intValue(0), raw->width);
    std::int32_t bottom = clampTo(third.get(kY).intValue(0), raw->height);
    std::int32_t r = -1;
    if (raw->depth == 8) {
        // 3.
        r = crop(raw->GetBitmapPointer(), static_cast<std::int32_t>(raw->lineBytes), raw->width, raw->height, &left,
                 &top, &right, &bottom);
    } else {
        // 4. The high byte of each sample.
        smBITMAP_5 copy;
        if (copy.CreateSMBitmap(0, 1, raw->width, raw->height, 3, 8, raw->resolution_x, raw->resolution_y, "") != 0 ||
            !copy.GetBitmapPointer())
            return;
        copy.Reset();
        const std::uint64_t samples = static_cast<std::uint64_t>(raw->width) * 3;
        for (std::int32_t y = 0; y < raw->height; ++y) {
            // Each bitmap is stepped by its own lineBytes, because the 8-bit copy has shorter rows
            // than the 16-bit source. A sample of 0xABCD becomes 0xAB.
            const auto* in = reinterpret_cast<const std::uint16_t*>(raw->GetBitmapPointer() + y * raw->lineBytes);
            std::uint8_t* out = copy.GetBitmapPointer() + y * copy.lineBytes;
            for (std::uint64_t i = 0; i < samples; ++i) out[i] = static_cast<std::uint8_t>(in[i] >> 8);
        }
        r = crop(copy.GetBitmapPointer(), static_cast<std::int32_t>(copy.lineBytes), copy.width, copy.height, &left,
                 &top, &right, &bottom);
    }
    // 5.
    if (r != 0) return;
    cf::Array out;
    // Corners go out clockwise from the top left, so entries 0 and 2 are again the opposite
    // corners that kPoints is read by.
    for (const auto& [x, y] :
         {std::pair{left, top}, std::pair{right, top}, std::pair{right, bottom}, std::pair{left, bottom}}) {
        cf::Dictionary p;
        p.set(kX, x);
        p.set(kY, y);
        out.push_back(p);
    }
    target.set(kNewPoints, out);
}

// ---- scaling and colour balance of the poster's pictures ----

namespace {
// The descriptor only borrows: pixels, options and the module's parameter buffer are plain
// pointers, so all of them must outlive the stage that is given it.
QLGIP_struct PictureDescriptor(ScanInterface_5& m, const Picture& src, std::int32_t optionType, void* options) {
    QLGIP_struct g;
    g.width = src.width;
    g.height = src.height;
    g.samples = 3;
    g.depth = 8;
    g.resolution_x = 75;
    g.resolution_y = 75;
    g.nextlineOffset = std::int64_t{src.width} * 3;
    g.image = src.pixels;
    g.param_buffer = m.param_buffer.get();
    g.param_size = m.param_size;
    g.param_deviceName = m.param_deviceName;
    g.DocumentType = m.StadDocumentType;
    g.InputSource = kSMSourcePlaten;
    g.ActionMode = m.ActionMode;
    g.optionType = optionType;
    g.options = options;
    return g;
}
}  // namespace

void ScanInterface_5::ResizeBitmap(const ns::Notification& n) {
    if (!n.userInfo || !spam) return;
    // Both pictures must lie wholly inside the memory the poster named.
    const auto src = PictureArg(n.userInfo, kSrcWidth, kSrcHeight, kSrcBitmap);
    const auto dst = PictureArg(n.userInfo, kDstWidth, kDstHeight, kDstBitmap);
    if (!src || !dst || !stage_adapters.resize_initialze2) return;
    QLGIPResizeOption option{dst->width, dst->height};
    QLGIP_struct gip = PictureDescriptor(*this, *src, kQLGIPResize, &option);
    // One buffer of 6 x the wider line: the source line in front, the output line behind it.
    const std::uint64_t half = 3 * static_cast<std::uint64_t>(std::max(src->width, dst->width));
    SmBlock buffer = SmAllocate(2 * half);
    if (!buffer) return;
    void* work = nullptr;
    // Success without a work record also counts as failure here, unlike in ExecuteHSL. The
    // teardown call is made on this path as well.
    if (stage_adapters.resize_initialze2(&work, spam->ZOOM.get(), &gip) != 0 || !work) {
        stage_adapters.resize_teminate(&work);
        return;
    }
    std::uint8_t* in = buffer.get();
    std::uint8_t* out = buffer.get() + half;
    const std::uint64_t srcLine = std::uint64_t{3} * src->width;
    const std::uint64_t dstLine = std::uint64_t{3} * dst->width;
    std::int32_t written = 0;
    for (std::int32_t y = 0; y < src->height; ++y) {
        std::memcpy(in, src->pixels + y * srcLine, srcLine);
        // Any other answer than a line (1) or none yet (0) is the stage's error and ends the command.
        if (stage_adapters.resize_set_line(work, in) != 0) break;
        std::int32_t r = 0;
        // One source line may yield no output line, one or several, so the stage is emptied before
        // it gets the next.
        while ((r = stage_adapters.resize_get_line(work, out)) == 1) {
            // Lines beyond the destination height are still fetched but thrown away, which keeps
            // the copy inside the poster's memory. If fewer lines come, the remaining rows keep
            // their old content.
            if (written < dst->height) std::memcpy(dst->pixels + written++ * dstLine, out, dstLine);
        }
        if (r != 0) break;
    }
    stage_adapters.resize_teminate(&work);
}

void ScanInterface_5::ExecuteHSL(const ns::Notification& n) {
    if (!n.userInfo || !spam) return;
    const auto src = PictureArg(n.userInfo, kSrcWidth, kSrcHeight, kSrcBitmap);
    if (!src) return;
    // The destination has the source's size.
    const std::uint64_t bytes = std::uint64_t{3} * src->width * static_cast<std::uint64_t>(src->height);
    auto* dst = static_cast<std::uint8_t*>(Covering(n.userInfo.get(kDstBitmap), bytes));
    if (!dst || !stage_adapters.pHSL_Initialzie) return;
    // A missing adjustment counts as 0, so the poster need send only those it wants to change.
    const auto adjustment = [&](const char* key) { return static_cast<std::int32_t>(n.userInfo.get(key).intValue(0)); };
    QLGIPHSLOption option{adjustment(kCyanRed), adjustment(kMagentaGreen), adjustment(kYellowBlue),
                          adjustment(kSaturation)};
    QLGIP_struct gip = PictureDescriptor(*this, *src, kQLGIPHSL, &option);
    const std::uint64_t line = std::uint64_t{3} * src->width;
    // The stage changes the line in place, so it works on a copy and the source stays intact. As
    // line y is read in full before line y is written, both pictures may share one address.
    SmBlock buffer = SmAllocate(line);
    if (!buffer) return;
    void* work = nullptr;
    if (stage_adapters.pHSL_Initialzie(&work, spam->HSL.get(), &gip) != 0) {
        stage_adapters.pHSL_Terminate(&work);
        return;
    }
    for (std::int32_t y = 0; y < src->height; ++y) {
        // If the stage fails at a line, that line is not written; the rows above it stay converted
        // and those below keep what the destination held.
        std::memcpy(buffer.get(), src->pixels + y * line, line);
        // No work record: every adjustment is 0 and the line stays as it is.
        if (work && stage_adapters.pHSL_Set_and_Get_line(work, buffer.get()) != 1) break;
        std::memcpy(dst + y * line, buffer.get(), line);
    }
    stage_adapters.pHSL_Terminate(&work);
}
