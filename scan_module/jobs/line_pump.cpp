// The line pump: one image, line by line, from the scanner or a bitmap through the chain's stages
// into a bitmap or the line ring. The set-up turns the stage table into a program of the stages
// that exist (fusing neighbouring tone stages), and the pump thread walks it: an entry answers 1
// (go on), 0 (go back to the last entry that can give a line) or an error (stop).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <utility>

#include "scan_module/chain/chain_setup.h"
#include "scan_module/chain/stage_filters.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"

namespace {

constexpr std::int32_t kPumpTooManyLines = 0x10080000;
constexpr std::int32_t kPumpSourceError = 0x10060000;
constexpr std::int32_t kPumpNoMemory = kSMErrorNoMemory;
constexpr std::uint64_t kSlotLimit = 606208;  // 0x94000
constexpr std::uint32_t kDeviceCancelled = 0x20000;
constexpr std::uint32_t kClass110 = 110;  // device errors that cancel a preview
constexpr std::int32_t kRingSlots = 16;

// Codes that keep their entry in a one-pass image, and those kept only for a one-pass feeder page.
bool KeptInOnePass(std::int32_t code) {
    return (code >= kStageSource && code <= kStageMatrixGet) || (code >= kStageSink && code <= kStageWriteRing) ||
           code == kStageLineProgress;
}
bool KeptInOnePassFeeder(std::int32_t code) {
    return code == kStageGamma16 || code == kStage3DTable || code == kStageTone16 || code == kStageUserTone ||
           code == kStage16To8 || code == kStageUnsharpSetGet || code == kStageUnsharpGet;
}

void Drop(SMStageEntry& e) {
    e.code = 0;
    e.pull = 0;
}

// Index of the next entry after i whose code is not 0, or -1.
int Next(const SMStageEntry* p, int i) {
    for (int j = i + 1; j < kSMStageListEntries; ++j)
        if (p[j].code != 0) return j;
    return -1;
}
// Index of the first entry with `code` at or after `from`, or -1.
int Find(const SMStageEntry* p, std::int32_t code, int from = 0) {
    for (int j = std::max(from, 0); j < kSMStageListEntries; ++j)
        if (p[j].code == code) return j;
    return -1;
}
// The entry after i has `code` (and the one after that `code2`, when given).
bool Followed(const SMStageEntry* p, int i, std::int32_t code, std::int32_t code2 = 0) {
    if (i < 0) return false;
    const int n = Next(p, i);
    if (n < 0 || p[n].code != code) return false;
    if (code2 == 0) return true;
    const int m = Next(p, n);
    return m >= 0 && p[m].code == code2;
}

std::uint64_t Bytes(std::int64_t width, std::int64_t samples, std::int64_t bytesPerSample) {
    if (width <= 0 || samples <= 0 || bytesPerSample <= 0) return 0;
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(samples) *
           static_cast<std::uint64_t>(bytesPerSample);
}
std::uint64_t DescriptorBytes(const QLGIP_struct& g) {
    const std::int64_t computed = g.width > 0 && g.samples > 0 && g.depth > 0 ? QLGIPLineBytes(g) : 0;
    return static_cast<std::uint64_t>(std::max<std::int64_t>({computed, g.nextlineOffset, 0}));
}
// A quarter-turn rotation hands out lines as long as the image is high.
std::uint64_t RotatedBytes(const QLGIP_struct& g) {
    QLGIP_struct turned = g;
    turned.width = std::max(g.width, g.height);
    return DescriptorBytes(turned);
}

// The next line of a store to read or write; null when the store has none left or reports an error.
std::uint8_t* NextReadLine(smBITMAP_5& b, std::uint64_t bytes) {
    if (b.fp != 0) {
        std::uint8_t* line = b.ReadNext();
        return b.error == 0 ? line : nullptr;
    }
    std::uint8_t* line = b.readPoint;
    const std::uint8_t* end = b.image ? b.image.get() + b.bitmap_size : nullptr;
    if (!line || !end || line < b.image.get() || static_cast<std::uint64_t>(end - line) < bytes) return nullptr;
    b.readPoint += b.lineBytes;
    return line;
}
// The bytes the line may take at the write cursor (at most `bytes`), 0 with none.
std::uint8_t* NextWriteLine(smBITMAP_5& b, std::uint64_t& bytes) {
    if (b.fp != 0) {
        std::uint8_t* line = b.WriteNext();
        return b.error == 0 ? line : nullptr;
    }
    std::uint8_t* line = b.writePoint;
    const std::uint8_t* end = b.image ? b.image.get() + b.bitmap_size : nullptr;
    if (!line || !end || line < b.image.get() || line >= end) return nullptr;
    // The last row of a window ends before a full stored row does.
    bytes = std::min<std::uint64_t>(bytes, static_cast<std::uint64_t>(end - line));
    b.writePoint += b.lineBytes;
    return line;
}

// Compaction and back distances: the entries that remain move to the front in order, and every
// entry that may pull (a non-zero mark, or a distance from an earlier compaction) gets its distance.
void CompactProgram(SMStageEntry* p) {
    int n = 0;
    for (int i = 0; i < kSMStageListEntries; ++i)
        if (p[i].code != 0) p[n++] = p[i];
    for (int i = n; i < kSMStageListEntries; ++i) p[i] = SMStageEntry{};
    int previous = -1;
    for (int i = 0; i < n; ++i) {
        if (p[i].pull == 0) continue;
        p[i].pull = previous < 0 ? 4 : 4 * (i - previous);
        previous = i;
    }
}

// The page's first look at its line data after the device read, skipping the progress entries.
int FirstDataStage(const SMStageEntry* p, int from) {
    int i = Next(p, from);
    while (i >= 0 && (p[i].code == kStageFilmProgress || p[i].code == kStageLineProgress)) i = Next(p, i);
    return i;
}

// A 16-to-8-bit tone table that takes the device's widened lines as they come is handed to the
// driver, which composes it with its widening once for the page and applies both in one look-up
// a sample: the entry leaves the program when the driver takes it. Only a plain scan's page:
// a feeder sheet that ends early and a cancelled preview fill lines the tone would never see.
void HandToneToDevice(ScanInterface_5& s, SMStageEntry* p) {
    if (s.ActionMode != kSMActionScan || s.FA_ADF_MODE != 0 || s.LLDExpand16bit != 1 || !s.mld_procs ||
        s.mld_version < 7 || !s.mld_procs->set_LLDLineTone)
        return;
    const int source = Find(p, kStageDeviceRead);
    const int t = source < 0 ? -1 : FirstDataStage(p, source);
    if (t < 0) return;
    SMTone8Work* w = p[t].code == kStageTone16To8       ? s.tone_16_8_work.get()
                     : p[t].code == kStageUserTone16To8 ? s.user_gamma_8_work.get()
                                                        : nullptr;
    if (!w || w->width <= 0 || w->samples <= 0) return;
    const std::int64_t samples = std::int64_t{w->width} * w->samples;
    if (samples > std::numeric_limits<std::int32_t>::max()) return;
    const bool perChannel = w->samples == 3 && w->count == 3;
    const std::uint8_t* tables[3] = {w->red, w->green, w->blue};
    if (s.mld_procs->set_LLDLineTone(s.mld_work, tables, perChannel ? 3 : 1, static_cast<std::int32_t>(samples)) != 1)
        return;
    Drop(p[t]);
    CompactProgram(p);
}

// Whether the stage table's entry has its work in this image; the source and the sink take the
// kind this image reads from and writes to.
bool StageIsPresent(ScanInterface_5& s, SMStageEntry& e, bool fromBitmap, std::int32_t progress, std::int32_t mode) {
    bool keep = true;
    switch (e.code) {
    case 0: return true;
    case kStageSource: e.code = fromBitmap ? kStageBitmapRead : kStageDeviceRead; break;
    case kStageSink: e.code = mode == 1 ? kStageWriteRing : kStageWriteBitmap; break;
    case kStageLivePreview: keep = progress == 3; break;
    case kStageFilmProgress: keep = progress == 2; break;
    case kStageLineProgress: keep = progress != 0; break;
    case kStageAutoGamma:
        if (s.ActionMode == kSMActionZoomPreview) {
            keep = false;
        } else if (!s.aggamma_work && !fromBitmap && s.aggamma_work_scan) {
            s.aggamma_work = std::exchange(s.aggamma_work_scan, nullptr);
        } else {
            keep = s.aggamma_work != nullptr;
        }
        break;
    case kStageAutoGammaZoom:
        keep = s.ActionMode == kSMActionZoomPreview && !s.aggamma_work && s.aggamma_work_scan;
        if (keep) s.aggamma_work = std::exchange(s.aggamma_work_scan, nullptr);
        break;
    case kStageSensorSetGet:
    case kStageSensorGet: keep = s.smac_work; break;
    case kStageMatrixSetGet:
    case kStageMatrixGet: keep = s.filterWork; break;
    case kStageRawCopy: keep = s.saveRAW_work != nullptr; break;
    case kStageGutterOneCall:
    case kStageGutterSetGet:
    case kStageGutterGet: keep = s.ruzeWork; break;
    case kStageDegamma: keep = s.degamma_work != nullptr; break;
    case kStageGamma16: keep = s.gamma_16_work != nullptr; break;
    case kStageColourMasking: keep = s.rgbmasking_work; break;
    case kStage3DTable: keep = s.ktfshlib_work; break;
    case kStageRgbToGray: keep = s.rgbToGray_work != nullptr; break;
    case kStageRegamma: keep = s.regamma_work != nullptr; break;
    case kStageCopy16: keep = s.save16_work != nullptr; break;
    case kStageTone16: keep = s.tone_16_work != nullptr; break;
    case kStageTone8: keep = s.tone_8_work != nullptr; break;
    case kStageTone8Gray: keep = s.tone_8_gray_work != nullptr; break;
    case kStageTone16To8: keep = s.tone_16_8_work != nullptr; break;
    case kStageColourMatching: keep = s.cmm_work != nullptr; break;
    case kStageHistgram: keep = s.histgram_work != nullptr; break;
    case kStageUserTone: keep = s.user_gamma_work != nullptr; break;
    case kStageUserTone16To8: keep = s.user_gamma_8_work != nullptr; break;
    case kStage16To8: keep = s.conv16to8_work != nullptr; break;
    case kStageTivaSetGet:
    case kStageTivaGet: keep = s.TivaWork; break;
    case kStageIRSetGet:
    case kStageIRGet: keep = s.IRWork; break;
    case kStageSIRSetGet:
    case kStageSIRGet: keep = s.SIRWork; break;
    case kStageMoireSetGet:
    case kStageMoireGet: keep = s.moireWork; break;
    case kStageResizeSetGet:
    case kStageResizeGet: keep = s.resizeWork; break;
    case kStageFading: keep = s.GercCWork; break;
    case kStageBacklightSetGet:
    case kStageBacklightGet: keep = s.divurWork; break;
    case kStageHSL: keep = s.hslWork; break;
    case kStageGrainSetGet:
    case kStageGrainGet: keep = s.GercGWork; break;
    case kStageUnsharpSetGet:
    case kStageUnsharpGet: keep = s.ausmWork; break;
    case kStageRotateSetGet:
    case kStageRotateGet: keep = s.rotateWork; break;
    case kStageBlackWhite: keep = s.blackWhite_work != nullptr; break;
    case kStagePhotoFixSetGet:
    case kStagePhotoFixGet: keep = s.af_photo_work; break;
    case kStageDocumentFixSetGet:
    case kStageDocumentFixGet: keep = s.af_document_work; break;
    case kStageResize2SetGet:
    case kStageResize2Get: keep = s.resize2Work; break;
    case kStageHSL2: keep = s.hslWork2; break;
    default: keep = false; break;
    }
    return keep;
}

void DropAbsentStages(ScanInterface_5& s, SMStageEntry* p, bool fromBitmap, std::int32_t progress, std::int32_t mode) {
    for (int i = 0; i < kSMStageListEntries; ++i)
        if (!StageIsPresent(s, p[i], fromBitmap, progress, mode)) Drop(p[i]);
}

// A one-pass image keeps the raw lines.
void KeepOnePassStages(const ScanInterface_5& s, SMStageEntry* p) {
    for (int i = 0; i < kSMStageListEntries; ++i) {
        const std::int32_t c = p[i].code;
        if (c != 0 && !KeptInOnePass(c) && !(s.FA_ADF_MODE && KeptInOnePassFeeder(c))) Drop(p[i]);
    }
}

// The degamma, 16-bit tone and 16-to-8 stages in a row become one 8-bit tone (also after a
// conversion to grey).
std::int32_t FuseDegammaIntoTone8(ScanInterface_5& s, SMStageEntry* p) {
    if (const int d = Find(p, kStageDegamma); Followed(p, d, kStageTone16, kStage16To8)) {
        if (const std::int32_t e = ChangeTone8bit(s.tone_8_work, s.tone_16_work.get(), s.degamma_work.get()); e != 0)
            return e;
        const int t = Next(p, d);
        const int c = Next(p, t);
        p[t].code = kStageTone8;
        Drop(p[d]);
        Drop(p[c]);
        tone_16_terminate(s.tone_16_work);
        degamma_terminate(s.degamma_work);
        conv16to8_terminate(s.conv16to8_work);
    }
    if (const int d = Find(p, kStageDegamma); d >= 0) {
        if (const int g = Find(p, kStageRgbToGray, d + 1); Followed(p, g, kStageTone16, kStage16To8)) {
            if (ChangeTone8bitGRAY(s.tone_8_gray_work, s.tone_16_work.get(), s.degamma_work.get(),
                                   s.rgbToGray_work.get()) == 0) {
                const int t = Next(p, g);
                const int c = Next(p, t);
                p[t].code = kStageTone8Gray;
                Drop(p[d]);
                Drop(p[g]);
                Drop(p[c]);
                rgbToGray_terminate(s.rgbToGray_work);
                tone_16_terminate(s.tone_16_work);
                degamma_terminate(s.degamma_work);
                conv16to8_terminate(s.conv16to8_work);
            }
        }
    }
    return 0;
}

// Fusions of neighbouring tone stages; each looks at the first entry with its code only.
std::int32_t FuseToneStages(ScanInterface_5& s, SMStageEntry* p) {
    if (const int t = Find(p, kStageTone16); Followed(p, t, kStageUserTone)) {
        // A failed merge keeps both stages: the image stays right, only slower.
        if (MixUserGammaToSTAD(s.tone_16_work.get(), s.user_gamma_work.get()) == 0) {
            Drop(p[Next(p, t)]);
            user_gamma_terminate(s.user_gamma_work);
        }
    }
    if (const std::int32_t e = FuseDegammaIntoTone8(s, p); e != 0) return e;
    if (const int t = Find(p, kStageTone16); Followed(p, t, kStage16To8)) {
        if (const std::int32_t e = Mix_TONE_C16To8(s.tone_16_8_work, s.tone_16_work.get()); e != 0) return e;
        Drop(p[Next(p, t)]);
        p[t].code = kStageTone16To8;
        tone_16_terminate(s.tone_16_work);
        conv16to8_terminate(s.conv16to8_work);
    }
    if (const int d = Find(p, kStageDegamma); Followed(p, d, kStage16To8, kStageBlackWhite)) {
        // As with the first fusion, a threshold that cannot be moved keeps the stages.
        if (UpdateBlackAndWhite(s.blackWhite_work.get(), s.degamma_work.get()) == 0) {
            Drop(p[Next(p, d)]);
            Drop(p[d]);
            degamma_terminate(s.degamma_work);
            conv16to8_terminate(s.conv16to8_work);
        }
    }
    if (const int u = Find(p, kStageUserTone); Followed(p, u, kStage16To8)) {
        if (const std::int32_t e = Mix_UserGamma_C16To8(s.user_gamma_8_work, s.user_gamma_work.get()); e != 0) return e;
        Drop(p[Next(p, u)]);
        p[u].code = kStageUserTone16To8;
        user_gamma_terminate(s.user_gamma_work);
        conv16to8_terminate(s.conv16to8_work);
    }
    return 0;
}

}  // namespace

cf::Value getNSNumberBoolObject(std::int32_t value) { return cf::Value((value & 0xff) != 0); }

std::int32_t ScanInterface_5::EditScanAndGoProgram(SMStageEntry (&program)[kSMStageListEntries], bool fromBitmap,
                                                   bool onePass, std::int32_t progress, std::int32_t mode) {
    SMStageEntry* p = program;
    CopyStageTable(sm_chain::Generation(*this), program);
    DropAbsentStages(*this, p, fromBitmap, progress, mode);
    if (onePass) KeepOnePassStages(*this, p);
    if (const std::int32_t e = FuseToneStages(*this, p); e != 0) return e;
    CompactProgram(p);
    image_process_point = 0;
    return 0;
}

std::uint64_t ScanInterface_5::ScanAndGoLongestLine(const SMStageEntry (&program)[kSMStageListEntries]) const {
    const std::int64_t deviceLine = static_cast<std::int64_t>(ScanSamples) * ImageXint * (InputBitDepth / 8);
    const std::uint64_t device =
        std::max<std::uint64_t>(deviceLine > 0 ? (deviceLine + 3) / 4 * 4 : 0, LineBufferSize > 0 ? LineBufferSize : 0);
    // Stages next to the device work on the scan's lines at up to 16 bits.
    const std::uint64_t device16 = std::max<std::uint64_t>(device, LineBufferSize16 > 0 ? LineBufferSize16 : 0);
    std::uint64_t longest = 0;
    auto need = [&](std::uint64_t bytes) { longest = std::max(longest, bytes); };
    for (const SMStageEntry& e : program) {
        switch (e.code) {
        case kStageDeviceRead:
        case kStageCancelFill: need(device); break;
        case kStageBitmapRead:
            if (ScanAndGo_in_bitmap) need(ScanAndGo_in_bitmap->lineBytesNB);
            break;
        case kStageWriteBitmap:
        case kStageWriteRing:
            if (ScanAndGo_out_bitmap) need(ScanAndGo_out_bitmap->lineBytes);
            break;
        case kStageSensorSetGet:
        case kStageSensorGet:
        case kStageMatrixSetGet:
        case kStageMatrixGet:
        case kStageGutterOneCall:
        case kStageGutterSetGet:
        case kStageGutterGet:
        case kStageAutoGamma:
        case kStageAutoGammaZoom:
        case kStageColourMasking:
        case kStage3DTable: need(device16); break;
        case kStageRawCopy:
            if (saveRAW_work && saveRAW_work->bitmap) need(saveRAW_work->bitmap->lineBytes);
            break;
        case kStageCopy16:
            if (save16_work && save16_work->bitmap) need(save16_work->bitmap->lineBytes);
            break;
        case kStageDegamma:
            if (degamma_work) need(Bytes(degamma_work->width, degamma_work->samples, 2));
            break;
        case kStageGamma16:
            if (gamma_16_work) need(Bytes(gamma_16_work->width, gamma_16_work->samples, 2));
            break;
        case kStageRegamma:
            if (regamma_work) need(Bytes(regamma_work->width, regamma_work->samples, 2));
            break;
        case kStageRgbToGray:
            if (rgbToGray_work) need(Bytes(rgbToGray_work->width, 3, rgbToGray_work->depth / 8));
            break;
        case kStageTone16:
            if (tone_16_work) need(Bytes(tone_16_work->width, tone_16_work->samples, 2));
            break;
        case kStageUserTone:
            if (user_gamma_work) need(Bytes(user_gamma_work->width, user_gamma_work->samples, 2));
            break;
        case kStageTone8:
            if (tone_8_work) need(Bytes(tone_8_work->width, tone_8_work->samples, 1));
            break;
        case kStageTone8Gray:
            if (tone_8_gray_work) need(Bytes(tone_8_gray_work->width, 3, 1));
            break;
        case kStageTone16To8:
            if (tone_16_8_work) need(Bytes(tone_16_8_work->width, tone_16_8_work->samples, 2));
            break;
        case kStageUserTone16To8:
            if (user_gamma_8_work) need(Bytes(user_gamma_8_work->width, user_gamma_8_work->samples, 2));
            break;
        case kStageColourMatching:
            if (cmm_work) need(std::max<std::uint64_t>(cmm_work->bitmap.rowBytes, Bytes(cmm_work->bitmap.width, 3, 2)));
            break;
        case kStageHistgram:
            if (histgram_work && histgram_work->bitmap)
                need(Bytes(histgram_work->bitmap->width, histgram_work->bitmap->samples, 2));
            break;
        case kStage16To8:
            if (conv16to8_work) need(Bytes(conv16to8_work->width, conv16to8_work->samples, 2));
            break;
        case kStageBlackWhite:
            if (blackWhite_work)
                need(Bytes(blackWhite_work->width, blackWhite_work->samples, std::max(1, blackWhite_work->depth / 8)));
            break;
        case kStageTivaSetGet:
        case kStageTivaGet:
        case kStageIRSetGet:
        case kStageIRGet:
        case kStageSIRSetGet:
        case kStageSIRGet:
        case kStageMoireSetGet:
        case kStageMoireGet: need(DescriptorBytes(gip_raw)); break;
        case kStageResizeSetGet:
        case kStageResizeGet:
        case kStageResize2SetGet:
        case kStageResize2Get:
            need(DescriptorBytes(gip_raw));
            need(DescriptorBytes(gip_resize));
            break;
        case kStageRotateSetGet:
        case kStageRotateGet: need(RotatedBytes(gip_resize)); break;
        case kStageFading:
        case kStageBacklightSetGet:
        case kStageBacklightGet:
        case kStageHSL:
        case kStageGrainSetGet:
        case kStageGrainGet:
        case kStageUnsharpSetGet:
        case kStageUnsharpGet:
        case kStagePhotoFixSetGet:
        case kStagePhotoFixGet:
        case kStageDocumentFixSetGet:
        case kStageDocumentFixGet:
        case kStageHSL2: need(DescriptorBytes(gip_resize)); break;
        default: break;
        }
    }
    return longest;
}

std::int32_t ScanInterface_5::ScanAndGo(std::int32_t lines, std::shared_ptr<smBITMAP_5> from,
                                        std::shared_ptr<smBITMAP_5> to, std::int32_t lineBufferSize,
                                        std::int32_t progress, std::int32_t cont, std::int32_t mode) {
    Progress_Update_SaG = 0;
    ScanAndGo_in_bitmap = std::move(from);
    ScanAndGo_out_bitmap = std::move(to);

    auto pump = [&]() -> std::int32_t {
        if (!sag_cond || !LineModeLock || !ScanAndGo_out_bitmap) return kSMErrorStartUp;
        // 1 to 6.
        ScanAndGo_program = std::make_unique<SMStageEntry[]>(kSMStageListEntries);
        auto& program = *reinterpret_cast<SMStageEntry(*)[kSMStageListEntries]>(ScanAndGo_program.get());
        const bool onePass = ScanAndGo_out_bitmap == smBitmapOnePass && !ScanAndGo_in_bitmap;
        if (const std::int32_t e =
                EditScanAndGoProgram(program, ScanAndGo_in_bitmap != nullptr, onePass, progress, mode);
            e != 0)
            return e;

        // 7.
        if (progress == 4 || ActionMode != kSMActionScan) {
            progress_range = 100;
            progress = 1;
        } else {
            SetProgressRange();
        }
        if (ScanLineTime != 0) {
            Progress_Update_SaG = 1;
            ScanLineTime = 0;
        }

        // 8.
        if (ScanAndGo_in_bitmap) ScanAndGo_in_bitmap->Reset();
        ScanAndGo_out_bitmap->Reset();

        // 9: the slots are made for the longest line the program can produce. The caller's size
        // (ten times it) leaves room for stages that enlarge lines; a line that outgrows the
        // largest slot fails here instead of overrunning it in a stage.
        const std::uint64_t longest = ScanAndGoLongestLine(program);
        const std::uint64_t asked = lineBufferSize > 0 ? 10 * static_cast<std::uint64_t>(lineBufferSize) : 0;
        const std::uint64_t slot = std::min(std::max(asked, longest), kSlotLimit);
        if (longest > slot) {
            FreeLineSlots();
            return kPumpNoMemory;
        }
        if (const std::int32_t e = AllocateLineSlots(mode == 1 ? kRingSlots : 1, slot); e != 0) return e;

        // 10: the scanner's side.
        if (!ScanAndGo_in_bitmap) {
            if (const std::int32_t e = WaitDSSEnd(); e != 0) return e;
            HandToneToDevice(*this, program);
            if (!CancelFlag()) {
                use_mld_buffering = 0;
                if (mld_procs && mld_version > 2 && spam && (spam->MLDFILEBUFFERING || spam->MLDMEMORYBUFFERING) &&
                    mld_procs->wb_initialize) {
                    std::string path;
                    if (spam->MLDFILEBUFFERING && FileUtility) path = FileUtility->GetTemporaryFileName();
                    use_mld_buffering = 1;
                    const std::int64_t budget = std::int64_t{spam->MLDMEMORYBUFFERING} * 1048576;
                    if (mld_procs->wb_initialize(mld_work, 0, path.empty() ? nullptr : path.c_str(), budget) != 0)
                        use_mld_buffering = 0;
                }
            }
        }

        // 11.
        ScanAndGo_loopLines = lines;
        ScanAndGo_line_buffer_size = lineBufferSize;
        ScanAndGo_progress_mode = progress;
        ScanAndGo_Contious = cont;
        ScanAndGo_mode = mode;
        ScanAndGo_Error = 0;
        {
            std::lock_guard<std::mutex> guard(sag_cond->mutex);
            sag_signal_status = 0;
        }
        if (!startThread("ScanAndGoMain", [this] { ScanAndGoMain(); })) return kPumpNoMemory;
        awaitScanAndGoEnd();
        // The photo auto-fix stage reports the faces it found in the page.
        FDP_Detect_Faces = 0;
        if (af_photo_work && stage_adapters.af_photo_get_faces) {
            // A failed query (an error code with the module byte) counts as no face; the page
            // itself is good.
            const std::int32_t faces = stage_adapters.af_photo_get_faces(af_photo_work);
            if (faces > 0 && faces < 0x01000000) FDP_Detect_Faces = faces;
        }
        return ScanAndGo_Error;
    };
    const std::int32_t result = pump();

    // 12.
    if (use_mld_buffering) {
        if (mld_procs && mld_procs->wb_terminate) mld_procs->wb_terminate(mld_work, 0);
        use_mld_buffering = 0;
    }
    ImageProcess_Clear();
    ScanAndGo_program.reset();
    ScanAndGo_in_bitmap.reset();
    ScanAndGo_out_bitmap.reset();
    return result;
}

void ScanInterface_5::awaitScanAndGoEnd() {
    using Steady = std::chrono::steady_clock;
    const auto sinceBegan = [this] {
        return Steady::now().time_since_epoch() - std::chrono::nanoseconds(ScanAndGo_read_began.load());
    };
    std::unique_lock<std::mutex> lock(sag_cond->mutex);
    bool told = false;
    std::uint64_t toldReads = 0;
    for (;;) {
        // Shown: until the next read begins (the pump signals it). Otherwise no wake-up per line:
        // until the read under way has lasted the notice, or a notice's time for one to begin.
        ns::Clock::Duration limit = ScanAndGo_silent_notice;
        if (!ProgressDialog) {
            limit = ns::Clock::kForever;  // no window to tell: only the end is awaited
        } else if (told) {
            limit = ns::Clock::kForever;
            ScanAndGo_read_signal = true;
        } else if (ScanAndGo_device_reading.load()) {
            limit = std::max<ns::Clock::Duration>(
                ns::Clock::Duration::zero(),
                std::chrono::duration_cast<ns::Clock::Duration>(ScanAndGo_silent_notice - sinceBegan()));
        }
        sag_cond->waiting = 1;
        ns::realClock().waitFor(sag_cond->cond, lock, limit, [&] {
            const bool r = sag_signal_status == 1 || (told && ScanAndGo_device_reads.load() != toldReads);
            if (!r) sag_cond->waiting = 1;
            return r;
        });
        sag_cond->waiting = 0;
        ScanAndGo_read_signal = false;
        const bool ended = sag_signal_status == 1;
        const std::uint64_t reads = ScanAndGo_device_reads.load();
        const bool silent =
            !ended &&
            (told ? reads == toldReads : ScanAndGo_device_reading.load() && sinceBegan() >= ScanAndGo_silent_notice);
        // A pump that ended well had its lines: the device answered after all.
        if (ProgressDialog && silent != told && !(ended && ScanAndGo_Error != 0)) {
            told = silent;
            toldReads = reads;
            // The post reaches the data source's observers; the pump may want the mutex meanwhile.
            lock.unlock();
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(ScanAndGo_silent_notice).count();
            ProgressDialog->smif_progress_deviceSilent(
                silent ? static_cast<std::int32_t>(std::max<long long>(seconds, 1)) : 0);
            lock.lock();
        }
        if (ended) return;
    }
}

namespace {

// One run of the pump over the program the set-up left: its source and sink, the working line and
// the counters of lines read (r), written (w) and shown (k).
class LinePump {
public:
    explicit LinePump(ScanInterface_5& m);
    // Runs entries until one ends the pump; `result` and `position` then hold where it ended.
    void run();
    std::int32_t result() const { return d; }
    int position() const { return pos; }

private:
    void linkBackDistances();
    void takeWorkingLine();
    void runEntry(SMStageEntry& e);
    void readScannerLine(SMStageEntry& e);
    void fillWorkingLine();
    void handleCancel();
    void readBitmapLine();
    void writeBitmapLine();
    void writeRingLine();
    void sendLivePreview();
    void tellFilmProgress();
    void tellPercentage();
    bool runBuiltInStage(std::int32_t code);
    bool runPlugInStage(std::int32_t code);
    std::int32_t twoEntry(SMAdapterLine set, SMAdapterLine get, void* work);
    std::int32_t oneCall(SMAdapterLine f, void* work) { return f ? f(work, line) : kSMErrorStartUp; }
    std::int32_t getOnly(SMAdapterLine f, void* work) { return oneCall(f, work); }
    void stop(std::int32_t result) {
        d = result;
        running = false;
    }

    ScanInterface_5& m;
    SMStageEntry* p;
    smBITMAP_5* in;
    smBITMAP_5& out;
    const SMStageAdapters& a;
    MLDFunctionTable* t;
    const std::int32_t loopLines;
    const bool ring;
    int count = 0;
    int back[kSMStageListEntries] = {};
    std::uint64_t slotBytes = 0;
    std::uint8_t* line = nullptr;
    std::uint64_t fillBytes = 0;
    std::uint64_t outBytes = 0;
    std::int32_t ringLength = 0;
    std::int32_t r = 0, w = 0, k = 0, percent = 0;
    std::int32_t d = 0;
    int pos = 0;
    bool running = true;
};

LinePump::LinePump(ScanInterface_5& s)
    : m(s), p(s.ScanAndGo_program.get()), in(s.ScanAndGo_in_bitmap.get()), out(*s.ScanAndGo_out_bitmap),
      a(s.stage_adapters), t(s.mld_procs), loopLines(s.ScanAndGo_loopLines), ring(s.ScanAndGo_mode == 1) {
    linkBackDistances();
    takeWorkingLine();
}

// Where d = 0 leads from each entry: back by its distance, or for an entry without one to the
// last entry before it that can give a line.
void LinePump::linkBackDistances() {
    while (count < kSMStageListEntries && p[count].code != 0) ++count;
    for (int i = 0, mark = 0; i < count; ++i) {
        back[i] = p[i].pull > 0 ? std::max(0, i - p[i].pull / 4) : mark;
        if (p[i].pull > 0) mark = i;
    }
}

void LinePump::takeWorkingLine() {
    {
        std::lock_guard<std::mutex> guard(*m.LineModeLock);
        slotBytes = m.rw_slot_bytes;
        line = m.rw_line_buffer[ring ? m.LineModeWriteLines % kRingSlots : 0].get();
    }
    fillBytes = std::min<std::uint64_t>(m.LineBufferSize > 0 ? m.LineBufferSize : 0, slotBytes);
    outBytes = std::min<std::uint64_t>(out.lineBytes, slotBytes);
    ringLength = static_cast<std::int32_t>(std::min<std::uint64_t>(outBytes, 0x7fffffff));
}

void LinePump::run() {
    while (running) {
        if (pos < 0 || pos >= count) {
            d = kSMErrorStartUp;  // a program without a sink at its end
            break;
        }
        SMStageEntry& e = p[pos];
        e.word2 += 1;
        e.word3 = 1;
        runEntry(e);
        if (!running) break;
        if (d == 1) {
            ++pos;
        } else if (d == 0) {
            pos = back[pos];
        } else {
            break;
        }
    }
}

void LinePump::runEntry(SMStageEntry& e) {
    switch (e.code) {
    case 0: d = 1; break;
    case kStageDeviceRead: readScannerLine(e); break;
    case kStageCancelFill:
        fillWorkingLine();
        d = 1;
        break;
    case kStageBitmapRead: readBitmapLine(); break;
    case kStageWriteBitmap: writeBitmapLine(); break;
    case kStageWriteRing: writeRingLine(); break;
    case kStageLivePreview: sendLivePreview(); break;
    case kStageFilmProgress: tellFilmProgress(); break;
    case kStageLineProgress: tellPercentage(); break;
    default:
        if (!runBuiltInStage(e.code) && !runPlugInStage(e.code)) d = kSMErrorStartUp;
        break;
    }
}

void LinePump::readScannerLine(SMStageEntry& e) {
    if (m.CancelFlag()) return handleCancel();
    if (r == loopLines) return stop(kPumpTooManyLines);
    if (!t) return stop(kSMErrorStartUp);
    m.ScanAndGo_read_began =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    m.ScanAndGo_device_reading = true;
    ++m.ScanAndGo_device_reads;
    // Only a shown notice waits for the next read; every other line goes by unsignalled.
    if (m.ScanAndGo_read_signal.load()) m.sag_cond->signal();
    const std::uint32_t status =
        m.use_mld_buffering ? t->wb_read_line(m.mld_work, 0, line) : t->smif_scan_ReadScan(m.mld_work, line);
    m.ScanAndGo_device_reading = false;
    const auto err = static_cast<std::int32_t>(status);
    if (status == kDeviceCancelled) return handleCancel();
    if (m.ActionMode != kSMActionScan && ((status >> 8) & 0xff) == kClass110) {
        m.SetCancelFlag(1);
        if (m.ScanAndGo_Error == 0) m.ScanAndGo_Error = err;
        return handleCancel();
    }
    if (err != 0) return stop(err);
    if (m.FA_ADF_MODE && t->get_line_count) {
        if (const std::uint32_t sheet = t->get_line_count(m.mld_work); sheet != 0) {
            if (m.FA_ADF_ReadLines == 0) m.FA_ADF_ReadLines = static_cast<std::int32_t>(sheet);
            e.code = kStageCancelFill;
        }
    }
    if (r == loopLines - 1 && !m.IRWork) {
        if (m.spam && m.spam->QUICKSTOP) m.StopScanCommon(m.ScanAndGo_Contious);
        if (m.ScanAndGo_progress_mode == 2 && m.ProgressDialog) m.ProgressDialog->smif_setEstimatedRemainingTime(-1.0);
    }
    ++r;
    d = 1;
}

void LinePump::fillWorkingLine() {
    if (m.cancel_fill_data == 0 || m.cancel_fill_data == 0xffff) {
        std::memset(line, m.cancel_fill_data & 0xff, fillBytes);
    } else if (m.cancel_fill_data == 1) {
        const std::uint16_t one = 1;
        for (std::uint64_t i = 0; i + 1 < fillBytes; i += 2) std::memcpy(line + i, &one, 2);
    }
}

// A cancel: the pump ends with 0, or a preview already shown is filled to its end.
void LinePump::handleCancel() {
    if (m.ActionMode == kSMActionScan || (m.ActionMode == kSMActionPreview && m.PreviewDone == 0)) return stop(0);
    p[pos].code = kStageCancelFill;
    for (int i = 0; i < count; ++i)
        if (p[i].code == kStageLivePreview || p[i].code == kStageFilmProgress || p[i].code == kStageLineProgress)
            p[i].code = 0;
    fillWorkingLine();
    d = 1;
}

void LinePump::readBitmapLine() {
    if (m.CancelFlag()) return stop(0);
    if (r == loopLines) return stop(kPumpTooManyLines);
    const std::uint64_t bytes = std::min<std::uint64_t>(in->lineBytesNB, slotBytes);
    const std::uint8_t* from = r < in->height ? NextReadLine(*in, bytes) : nullptr;
    if (!from) return stop(kPumpSourceError);
    std::memcpy(line, from, bytes);
    ++r;
    d = 1;
}

void LinePump::writeBitmapLine() {
    std::uint64_t bytes = outBytes;
    std::uint8_t* to = w < out.height ? NextWriteLine(out, bytes) : nullptr;
    if (!to) return stop(kPumpNoMemory);
    std::memcpy(to, line, bytes);
    ++w;
    if (m.FA_ADF_MODE && m.FA_ADF_ReadLines == 0 && w >= out.height) m.FA_ADF_ReadLines = out.height;
    if (w < out.height) {
        d = 0;
        return;
    }
    // A file store writes the line WriteNext handed out on its next call.
    if (out.fp != 0) out.WriteNext();
    stop(out.error != 0 ? kPumpNoMemory : 0);
}

void LinePump::writeRingLine() {
    line = m.LineRingWrite(ringLength);
    ++w;
    d = 0;
    if (!(w < out.height && line)) running = false;
}

void LinePump::sendLivePreview() {
    const std::int32_t f = m.livepreview_line;
    // A preview under 20 lines would have an interval of 0: every line is sent.
    const std::int32_t interval = std::max(1, m.Live_ImageY / 20);
    if (k != 0 && k <= m.Live_ImageY && (k - f) % interval == 0) {
        m.SendLivePreviewData(k - f);
        m.livepreview_line = k;
    }
    ++k;
    d = 1;
}

void LinePump::tellFilmProgress() {
    const double now = ns::currentClock().nowSeconds();
    if (m.FilmLastTime == 0 || now - m.FilmLastTime >= m.Progress_Update_SaG) {
        if (m.ProgressDialog)
            m.ProgressDialog->smif_setEstimatedRemainingTime(
                static_cast<double>(std::atomic_ref<std::int64_t>(m.FilmReadBytes).load()));
        m.FilmLastTime = now;
        m.Progress_Update_SaG = 30;
    }
    // The start thread reads the count while this one adds to it.
    std::atomic_ref<std::int64_t>(m.FilmReadBytes).fetch_add(m.FilmBytesPerLine);
    d = 1;
}

void LinePump::tellPercentage() {
    // A page of no lines has no percentage to tell.
    if (m.ImageYint > 0) {
        const std::int64_t q =
            std::min<std::int64_t>(m.progress_range, std::int64_t{m.progress_range} * r / m.ImageYint);
        if (q != percent) {
            if (m.ProgressDialog) m.ProgressDialog->smif_setPercentage(static_cast<std::int32_t>(q));
            percent = static_cast<std::int32_t>(q);
        }
    }
    d = 1;
}

// A set answers how many lines it made ready (a band stage makes a whole band at once); only the
// get's answer steers the pump, and only an error code stops it here.
std::int32_t LinePump::twoEntry(SMAdapterLine set, SMAdapterLine get, void* work) {
    if (!set || !get) return kSMErrorStartUp;
    const std::int32_t s = set(work, line);
    if (s < 0 || s >= 0x10000) return s;
    ++pos;
    p[pos].word2 += 1;
    p[pos].word3 = 1;
    return get(work, line);
}

bool LinePump::runBuiltInStage(std::int32_t code) {
    switch (code) {
    case kStageRawCopy: d = saveBitmap_set_and_get_line(m.saveRAW_work.get(), line); return true;
    case kStageCopy16: d = saveBitmap_set_and_get_line(m.save16_work.get(), line); return true;
    case kStageDegamma: d = degamma_set_and_get_line(m.degamma_work.get(), line); return true;
    case kStageGamma16: d = gamma_16_set_and_get_line(m.gamma_16_work.get(), line); return true;
    case kStageRgbToGray: d = rgbToGray_set_and_get_line(m.rgbToGray_work.get(), line); return true;
    case kStageRegamma: d = regamma_set_and_get_line(m.regamma_work.get(), line); return true;
    case kStageTone16: d = tone_16_set_and_get_line(m.tone_16_work.get(), line); return true;
    case kStageTone8: d = tone_8_set_and_get_line(m.tone_8_work.get(), line); return true;
    case kStageTone8Gray: d = tone_8_gray_set_and_get_line(m.tone_8_gray_work.get(), line); return true;
    case kStageTone16To8: d = tone_16_8_set_and_get_line(m.tone_16_8_work.get(), line); return true;
    case kStageColourMatching: d = colorsync_set_and_get_line(m.cmm_work.get(), line); return true;
    case kStageHistgram: d = histgram_set_and_get_line(m.histgram_work.get(), line); return true;
    case kStageUserTone: d = user_gamma_set_and_get_line(m.user_gamma_work.get(), line); return true;
    case kStageUserTone16To8: d = user_gamma_8_set_and_get_line(m.user_gamma_8_work.get(), line); return true;
    case kStage16To8: d = conv16to8_set_and_get_line(m.conv16to8_work.get(), line); return true;
    case kStageBlackWhite: d = blackwhite_set_and_get_line(m.blackWhite_work.get(), line); return true;
    default: return false;
    }
}

// Plug-in stages, through the adapters.
bool LinePump::runPlugInStage(std::int32_t code) {
    switch (code) {
    case kStageSensorSetGet: d = twoEntry(a.SMAC_set_line, a.SMAC_get_line, m.smac_work); break;
    case kStageSensorGet: d = getOnly(a.SMAC_get_line, m.smac_work); break;
    case kStageMatrixSetGet: d = twoEntry(a.Filter_set_line, a.Filter_get_line, m.filterWork); break;
    case kStageMatrixGet: d = getOnly(a.Filter_get_line, m.filterWork); break;
    case kStageGutterOneCall: d = oneCall(a.pRuZE_Set_and_Get_line, m.ruzeWork); break;
    case kStageGutterSetGet: d = twoEntry(a.pRuZE_set_line, a.pRuZE_get_line, m.ruzeWork); break;
    case kStageGutterGet: d = getOnly(a.pRuZE_get_line, m.ruzeWork); break;
    case kStageAutoGamma:
    case kStageAutoGammaZoom: d = oneCall(a.aggamma_set_and_get_line, m.aggamma_work); break;
    case kStageColourMasking: d = oneCall(a.rgbmask_set_and_get_line, m.rgbmasking_work); break;
    case kStage3DTable: d = oneCall(a.ktfshlib_set_and_get_line, m.ktfshlib_work); break;
    case kStageTivaSetGet: d = twoEntry(a.Tiva_set_line, a.Tiva_get_line, m.TivaWork); break;
    case kStageTivaGet: d = getOnly(a.Tiva_get_line, m.TivaWork); break;
    case kStageIRSetGet: d = twoEntry(a.IR_set_line, a.IR_get_line, m.IRWork); break;
    case kStageIRGet: d = getOnly(a.IR_get_line, m.IRWork); break;
    case kStageSIRSetGet: d = twoEntry(a.SIR_set_line, a.SIR_get_line, m.SIRWork); break;
    case kStageSIRGet: d = getOnly(a.SIR_get_line, m.SIRWork); break;
    case kStageMoireSetGet: d = twoEntry(a.moire_set_line, a.moire_get_line, m.moireWork); break;
    case kStageMoireGet: d = getOnly(a.moire_get_line, m.moireWork); break;
    case kStageResizeSetGet: d = twoEntry(a.resize_set_line, a.resize_get_line, m.resizeWork); break;
    case kStageResizeGet: d = getOnly(a.resize_get_line, m.resizeWork); break;
    case kStageFading: d = oneCall(a.GercC_Set_and_Get_line, m.GercCWork); break;
    case kStageBacklightSetGet: d = twoEntry(a.divur_set_line, a.divur_get_line, m.divurWork); break;
    case kStageBacklightGet: d = getOnly(a.divur_get_line, m.divurWork); break;
    case kStageHSL: d = oneCall(a.pHSL_Set_and_Get_line, m.hslWork); break;
    case kStageHSL2: d = oneCall(a.pHSL_Set_and_Get_line, m.hslWork2); break;
    case kStageGrainSetGet: d = twoEntry(a.GercG_set_line, a.GercG_get_line, m.GercGWork); break;
    case kStageGrainGet: d = getOnly(a.GercG_get_line, m.GercGWork); break;
    case kStageUnsharpSetGet: d = twoEntry(a.ausm_set_line, a.ausm_get_line, m.ausmWork); break;
    case kStageUnsharpGet: d = getOnly(a.ausm_get_line, m.ausmWork); break;
    case kStageRotateSetGet: d = twoEntry(a.rotate_set_line, a.rotate_get_line, m.rotateWork); break;
    case kStageRotateGet: d = getOnly(a.rotate_get_line, m.rotateWork); break;
    case kStagePhotoFixSetGet: d = twoEntry(a.af_photo_set_line, a.af_photo_get_line, m.af_photo_work); break;
    case kStagePhotoFixGet: d = getOnly(a.af_photo_get_line, m.af_photo_work); break;
    case kStageDocumentFixSetGet:
        d = twoEntry(a.af_document_set_line, a.af_document_get_line, m.af_document_work);
        break;
    case kStageDocumentFixGet: d = getOnly(a.af_document_get_line, m.af_document_work); break;
    case kStageResize2SetGet: d = twoEntry(a.resize_set_line, a.resize_get_line, m.resize2Work); break;
    case kStageResize2Get: d = getOnly(a.resize_get_line, m.resize2Work); break;
    default: return false;
    }
    return true;
}

}  // namespace

void ScanInterface_5::ScanAndGoMain() {
    LinePump pump(*this);
    pump.run();
    image_process_point = pump.position();

    if (ScanAndGo_Error == 0) ScanAndGo_Error = pump.result();
    {
        std::lock_guard<std::mutex> guard(sag_cond->mutex);
        sag_signal_status = 1;
    }
    sag_cond->signal();
}
