// DAT_IMAGENATIVEXFER: the whole page in a handle of TWAIN memory, as a device-independent bitmap
// (what Linux applications take), or as a QuickDraw picture when the host asked for the picture
// format. The page is gathered into a page copy; a picture goes through a temporary TIFF and a
// PICT file.
// Also the scan-result copy of a memory-transferred page, which uses the same page copy.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "platform/qd/pict.h"
#include "platform/sys/sys.h"
#include "platform/twain/dib.h"
#include "platform/twain/handles.h"
#include "platform/twain/twain_memory.h"
#include "scan_module/files/ds_create_file.h"
#include "scan_module/session/scan_interface.h"
#include "twain_source/entry/ds_file_mgr.h"
#include "twain_source/entry/ds_strings.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/entry/ui_controller.h"
#include "twain_source/entry/ui_surface.h"
#include "twain_source/events/ds_events.h"
#include "twain_source/transfers/ds_bitmap.h"
#include "twain_source/transfers/ds_native.h"
#include "twain_source/transfers/ds_pict.h"
#include "twain_source/transfers/ds_save_tiff.h"

using namespace events;

namespace {
// The longest gap between two tries for a line: the host's events and the cancel poll go on.
constexpr std::chrono::milliseconds kLineWait{10};
// Rows the reader waits for at once: each wake-up then serves several of them.
constexpr std::int32_t kLinesAtOnce = 8;

constexpr std::int32_t kStepFailed = 255;
constexpr std::int32_t kNoPicture = -2;
using ds::uidic::kFileErase;
using ds::uidic::kFilePath;

std::int32_t deviceError(QLTWAIN_KV582N_180100& ds) {
    return ds::withLock(ds.DS_ERR_NUMBER_LOCK, [&] { return ds.mDeviceError; });
}

// The page's geometry for its copy: the described image, but with the scan module's own row
// length when the host is told one byte less than each row holds.
struct PageShape {
    std::int32_t width = 0, height = 0, samples = 0, depth = 0, resolutionX = 0, resolutionY = 0;
};

PageShape pageShape(const QLTWAIN_KV582N_180100& ds) {
    const TW_IMAGEINFO& info = ds.mImageInfo;
    PageShape s{info.ImageWidth,       info.ImageLength,       info.SamplesPerPixel,
                info.BitsPerSample[0], info.XResolution.Whole, info.YResolution.Whole};
    if (ds.mNeedAlignWidth && ds.mSmImageInfo.width > 0) s.width = ds.mSmImageInfo.width;
    return s;
}

}  // namespace

namespace ds::native {

std::shared_ptr<DSBITMAP_KV582N_180100> createDSBitmap2(QLTWAIN_KV582N_180100& ds) {
    // 1.
    if (ds.mTempPathStr.empty()) return nullptr;
    auto copy = std::make_shared<DSBITMAP_KV582N_180100>();
    DSCreateFile_KV582N_180100 files;
    files.SetTemporaryPath(ds.mTempPathStr);
    const std::string name = files.GetTemporaryFileName();
    // 2.
    const PageShape s = pageShape(ds);
    if (!ds.mFilePathStr.empty()) {
        // 3. The scan module's page file becomes the copy's file.
        if (copy->CreateSMBitmap(2, 1, s.width, s.height, s.samples, s.depth, s.resolutionX, s.resolutionY, name) != 0)
            return nullptr;
        copy->filename = ds.mFilePathStr;
        copy->fp = std::fopen(copy->filename.c_str(), "rb");
        if (!copy->fp) {
            copy->filename.clear();
            return nullptr;
        }
        return copy;
    }
    if (ds.mPointerPath) {
        // 4. Only the announced page is there to read.
        if (copy->CreateSMBitmap(1, 1, s.width, s.height, s.samples, s.depth, s.resolutionX, s.resolutionY, name) !=
                0 ||
            static_cast<std::uint64_t>(copy->size) > ds.mSmImageInfo.size)
            return nullptr;
        copy->image = copy->readPoint = copy->writePoint = static_cast<std::uint8_t*>(ds.mPointerPath);
        return copy;
    }
    if (ds.mDataTransMode != 1 || !ds.mySMInterface) return nullptr;
    // 5. The lines, one row at a time.
    ds.mMainLoopCount = 1;
    const auto done = [&ds](std::shared_ptr<DSBITMAP_KV582N_180100> result) {
        ds.mMainLoopCount = 0;
        return result;
    };
    if (copy->CreateSMBitmap(0, 1, s.width, s.height, s.samples, s.depth, s.resolutionX, s.resolutionY, name) != 0)
        return done(nullptr);
    std::shared_ptr<ZEZ1800_progressCancelStatus> cancel;
    try {
        cancel = std::make_shared<ZEZ1800_progressCancelStatus>();
    } catch (const std::bad_alloc&) {
        return done(nullptr);
    }
    cancel->setCancelNum(0);
    const auto R = static_cast<std::size_t>(copy->lineBytesNB);
    for (std::int32_t y = 0; y < s.height; ++y) {
        if (ds.getSMStatus(cancel) != 0) return done(nullptr);
        std::uint8_t* row = DSBitmapNextWriteLine(*copy);
        if (!row) return done(nullptr);
        for (;;) {
            if (const std::uint8_t* line = ds.mySMInterface->smReadScan()) {
                const std::size_t length = std::min<std::size_t>(
                    R, static_cast<std::size_t>(std::max(ds.mySMInterface->smReadScanLength(), 0)));
                std::memcpy(row, line, length);
                std::memset(row + length, 0, R - length);
                break;
            }
            if (y == 0) {
                const bool announced = ds::withLock(ds.DS_ERR_FORECAST_LOCK, [&] { return ds.mErrWillOccur; }) == 1;
                if (announced || deviceError(ds) == kErrorNoPaper) ds.dsWaitForNextEvent(9);
            }
            ds.getSMStatus(cancel);
            if (deviceError(ds) != 0) break;
            // The next try comes when the pump completes a line, or after a pass of host events.
            ds.mySMInterface->smWaitForLine(kLineWait, std::min<std::int32_t>(s.height - y, kLinesAtOnce));
        }
    }
    copy->Reset();
    if (copy->error != 0) return done(nullptr);
    // 6.
    return done(copy);
}

std::int32_t getScanImageFile(QLTWAIN_KV582N_180100& ds, std::int32_t) {
    // 1. Never a page from the stand-in description of a page that was not described.
    if (ds.mCalledImageInfo < ds.mDoingDSpage) ds.getImageInfo();
    if (ds.mImageInfoFallback) return kStepFailed;
    // 2.
    ds.myBitmap = createDSBitmap2(ds);
    if (!ds.myBitmap) return kStepFailed;
    // 3.
    if (const std::int32_t r = ds.setPercentageAndCheckCancel(83)) return r;
    // 4.
    if (ds.dsCheckVolumeInfo(static_cast<std::uint64_t>(ds.myBitmap->size)) != 0) return kStepFailed;
    // 5.
    if (ds.mNeedResultWindow && ds.mDoingDSpage == 1 && ds.myUIController) {
        ds.myUIController->uiControlNotification(cf::Dictionary::null(), 202);
        ds.mShowingResWin = 1;
    }
    // 6. Computed as for the memory transfer; a picture defines its own black and white.
    const int bits = ds.mImageInfo.SamplesPerPixel * ds.mImageInfo.BitsPerSample[0];
    ds.mReverseImage = (bits == 1 || bits == 8) && ds.imageReverse(bits) ? 1 : 0;
    return 0;
}

std::int32_t savePictFile(QLTWAIN_KV582N_180100& ds, const std::string& pict, const std::string& tif,
                          std::uint32_t& size) {
    if (!ds.myBitmap) return kStepFailed;
    std::unique_ptr<DSPICTBASE_KV582N_180100> writer(new (std::nothrow) DSPICTBASE_KV582N_180100);
    if (!writer) return kStepFailed;
    const DSBITMAP_KV582N_180100& b = *ds.myBitmap;
    writer->order = 0;
    writer->width = static_cast<std::int16_t>(b.width);
    writer->height = static_cast<std::int16_t>(b.height);
    writer->bitsPerSample = static_cast<std::int16_t>(b.depth);
    writer->samplesPerPixel = static_cast<std::int16_t>(b.samples);
    writer->xResolution = static_cast<std::int16_t>(b.resolution_x);
    writer->yResolution = static_cast<std::int16_t>(b.resolution_y);
    return writer->createPictFile(pict, tif, size);
}

std::int32_t createPictImage(QLTWAIN_KV582N_180100& ds) {
    if (!ds.myBitmap) return kStepFailed;
    const DSBITMAP_KV582N_180100& b = *ds.myBitmap;
    // 1. Only what a picture can hold: 1, 8 or 24 bits per pixel, and sizes of 16 bits.
    const qd::PictPage page{b.width, b.height, b.samples * b.depth, b.resolution_x, b.resolution_y};
    qd::Rect frame;
    if (!qd::PictFrameFor(page, frame)) return kNoPicture;
    // 2.
    DisposeHandle(ds.mPictureHdl);
    ds.mPictureHdl = nullptr;
    std::uint32_t size = 0;
    // 3.
    const std::optional<std::string> tif = ds.createBitmapFile(ds.myBitmap);
    if (!tif) return kStepFailed;
    const auto earlyEnd = [&](std::int32_t code) {
        ::unlink(tif->c_str());
        return code;
    };
    // 4.
    if (const std::int32_t r = ds.setPercentageAndCheckCancel(88)) return earlyEnd(r);
    // 5.
    const std::string pict = *tif + ".pct";
    if (const std::int32_t r = savePictFile(ds, pict, *tif, size)) return earlyEnd(r);
    // 6.
    std::int32_t result = ds.setPercentageAndCheckCancel(93);
    if (result == 0) {
        // 7. A file too short to hold the picture's header is no picture.
        constexpr std::uint32_t kOpcodes = qd::kPictFileHeaderBytes + qd::kPictHeaderBytes;
        result = kStepFailed;
        if (size >= kOpcodes) {
            const std::uint32_t pictureSize = size - qd::kPictFileHeaderBytes;
            std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[pictureSize]());
            std::FILE* f = buffer ? std::fopen(pict.c_str(), "rb+") : nullptr;
            if (f) {
                const std::uint8_t header[qd::kPictHeaderBytes] = {
                    static_cast<std::uint8_t>(pictureSize >> 8),
                    static_cast<std::uint8_t>(pictureSize),
                    0,
                    0,
                    0,
                    0,
                    static_cast<std::uint8_t>(static_cast<std::uint16_t>(frame.bottom) >> 8),
                    static_cast<std::uint8_t>(frame.bottom),
                    static_cast<std::uint8_t>(static_cast<std::uint16_t>(frame.right) >> 8),
                    static_cast<std::uint8_t>(frame.right)};
                std::memcpy(buffer.get(), header, sizeof header);
                const std::size_t rest = size - kOpcodes;
                if (std::fseek(f, kOpcodes, SEEK_SET) == 0 &&
                    std::fread(buffer.get() + qd::kPictHeaderBytes, 1, rest, f) == rest) {
                    result = ds.setPercentageAndCheckCancel(98);
                    if (result == 0) {
                        Handle h = nullptr;
                        if (PtrToHand(buffer.get(), &h, static_cast<long>(pictureSize)) == noErr && h) {
                            ds.mPictureHdl = h;
                            if (ds.mNeedResultWindow && ds.myUIController) {
                                ds.mUIDic = cf::Dictionary();
                                ds.mUIDic.set(kFilePath, *tif);
                                ds.mUIDic.set(kFileErase, 0);
                                ds.myUIController->uiControlNotification(ds.mUIDic, 203);
                            }
                        } else {
                            result = kStepFailed;
                        }
                    }
                }
                std::fclose(f);
            }
        }
    }
    // 8.
    ::unlink(pict.c_str());
    ::unlink(tif->c_str());
    if (result == 0) {
        result = ds.setPercentageAndCheckCancel(100);
        if (result != 0) {
            DisposeHandle(ds.mPictureHdl);
            ds.mPictureHdl = nullptr;
        }
    }
    return result;
}

std::int32_t createPictImageQD(QLTWAIN_KV582N_180100&) { return kNoPicture; }

namespace {

// The page memory is given back in steps of at least this many bytes.
constexpr std::size_t kGiveBackBytes = std::size_t{1} << 20;

// The bitmap's rows from the scan module's page memory, which is the source's since the page
// start. The bitmap runs bottom-up, so the page is read from its last row and its memory shortened
// behind the rows taken: the page and the bitmap together stay at about one page. Then the page
// memory is gone.
void takeRowsFromPageMemory(QLTWAIN_KV582N_180100& ds, DSBITMAP_KV582N_180100& b, const twain_dib::Format& format,
                            std::uint8_t* dib) {
    const auto stride = static_cast<std::size_t>(b.lineBytes);
    std::size_t held = static_cast<std::size_t>(b.size);
    for (std::int32_t y = format.height - 1; y >= 0; --y) {
        twain_dib::putRow(format, dib, y, b.image + stride * static_cast<std::size_t>(y));
        const std::size_t rowsAbove = stride * static_cast<std::size_t>(y);
        if (y == 0 || held - rowsAbove < kGiveBackBytes) continue;
        // Shortening may move the block; a refusal keeps it whole, which is only more memory.
        if (void* shorter = std::realloc(ds.mPointerPath, rowsAbove)) {
            ds.mPointerPath = shorter;
            b.image = static_cast<std::uint8_t*>(shorter);
            held = rowsAbove;
        }
    }
    b.image = b.readPoint = b.writePoint = nullptr;
    std::free(ds.mPointerPath);
    ds.mPointerPath = nullptr;
}

// The bitmap's rows from a page file or from memory of the copy's own, top to bottom; 0 or 255.
std::int32_t readRowsFromCopy(DSBITMAP_KV582N_180100& b, const twain_dib::Format& format, std::uint8_t* dib) {
    b.Reset();
    for (std::int32_t y = 0; y < format.height; ++y) {
        const std::uint8_t* row = DSBitmapNextReadLine(b);
        if (!row || b.error != 0) return kStepFailed;
        twain_dib::putRow(format, dib, y, row);
    }
    return 0;
}

}  // namespace

std::int32_t createDIBImage(QLTWAIN_KV582N_180100& ds, TW_HANDLE& out) {
    out = nullptr;
    if (!ds.myBitmap) return kStepFailed;
    DSBITMAP_KV582N_180100& b = *ds.myBitmap;
    const twain_dib::Format format{b.width, b.height, b.samples * b.depth, b.resolution_x, b.resolution_y};
    const auto bytes = twain_dib::imageBytes(format);
    if (!bytes || static_cast<std::int64_t>(twain_dib::pageRowBytes(format)) > b.lineBytesNB) return kNoPicture;
    if (const std::int32_t r = ds.setPercentageAndCheckCancel(88)) return r;
    if (!b.fileMode() && !b.image) return kStepFailed;
    TW_HANDLE handle = twain_memory::allocate(static_cast<TW_UINT32>(*bytes));
    auto* dib = static_cast<std::uint8_t*>(twain_memory::lock(handle));
    if (!dib) {
        twain_memory::free(handle);
        return kStepFailed;
    }
    twain_dib::writeHeader(format, dib);
    // The same steps of progress (and chances to cancel) as a picture's.
    std::int32_t result = ds.setPercentageAndCheckCancel(93);
    if (result == 0) {
        const bool pageMemory = !b.fileMode() && b.flag_memory == 1 && ds.mPointerPath && b.image == ds.mPointerPath;
        if (pageMemory) {
            takeRowsFromPageMemory(ds, b, format, dib);
            ds.myBitmap.reset();
        } else {
            result = readRowsFromCopy(b, format, dib);
        }
    }
    twain_memory::unlock(handle);
    if (result == 0) result = ds.setPercentageAndCheckCancel(98);
    if (result == 0) result = ds.setPercentageAndCheckCancel(100);
    if (result != 0) {
        twain_memory::free(handle);
        return result;
    }
    out = handle;
    return 0;
}

// The picture handed over in TWAIN memory; nullptr when there is none or no memory for it.
TW_HANDLE pictureForHost(Handle picture) {
    const Size size = picture ? GetHandleSize(picture) : 0;
    if (size <= 0 || !*picture) return nullptr;
    TW_HANDLE handle = twain_memory::allocate(static_cast<TW_UINT32>(size));
    void* block = twain_memory::lock(handle);
    if (!block) {
        twain_memory::free(handle);
        return nullptr;
    }
    std::memcpy(block, *picture, static_cast<std::size_t>(size));
    twain_memory::unlock(handle);
    return handle;
}

}  // namespace ds::native

// ---- The scan-result copy of a memory transfer ----

std::shared_ptr<DSBITMAP_KV582N_180100> QLTWAIN_KV582N_180100::prepareDSBitmap() {
    auto copy = std::make_shared<DSBITMAP_KV582N_180100>();
    // Without a temporary folder the copy stays in memory: a bare name would land in the
    // current folder.
    std::string name;
    if (!mTempPathStr.empty()) {
        DSCreateFile_KV582N_180100 files;
        files.SetTemporaryPath(mTempPathStr);
        name = files.GetTemporaryFileName();
    }
    const TW_IMAGEINFO& info = mImageInfo;
    if (copy->CreateSMBitmap(0, 1, info.ImageWidth, info.ImageLength, info.SamplesPerPixel, info.BitsPerSample[0],
                             info.XResolution.Whole, info.YResolution.Whole, name) != 0)
        return nullptr;
    return copy;
}

std::optional<std::string> QLTWAIN_KV582N_180100::createBitmapFile(
    const std::shared_ptr<DSBITMAP_KV582N_180100>& bitmap) {
    std::string home = sys::homeFolder();
    if (!bitmap || home.empty()) return std::nullopt;
    if (home.back() == '/') home.pop_back();
    DSCreateFile_KV582N_180100 files;
    files.SetTemporaryPath(home + "/Library/Preferences/");
    std::string path = SaveBitmapTemporary(files, bitmap.get());
    if (path.empty()) {
        // A home the user cannot write to: the page copy goes to a private temporary folder.
        const std::string own = ds::privateTemporaryFolder(mySMInterface ? mySMInterface->TemporaryPath : "");
        if (own.empty()) return std::nullopt;
        files.SetTemporaryPath(own);
        path = SaveBitmapTemporary(files, bitmap.get());
    }
    if (path.empty()) return std::nullopt;
    return path;
}

std::uint8_t* QLTWAIN_KV582N_180100::dsBitmapWriteLine(DSBITMAP_KV582N_180100& bitmap) {
    return DSBitmapNextWriteLine(bitmap);
}

void QLTWAIN_KV582N_180100::dsBitmapReset(DSBITMAP_KV582N_180100& bitmap) { bitmap.Reset(); }

// ---- The triplet ----

TW_UINT16 QLTWAIN_KV582N_180100::imageNativeXfer(pTW_IDENTITY, TW_UINT16 MSG, TW_MEMREF data) {
    if (MSG != MSG_GET) return fail(TWCC_BADPROTOCOL);
    if (mCurrentState != ds::kStateXferReady) return fail(TWCC_SEQERROR);
    auto* handle = static_cast<TW_HANDLE*>(data);
    if (!handle) return fail(TWCC_BADVALUE);
    // 1.
    if (!mIsTransferReady) return TWRC_SUCCESS;
    // 2. to 4.
    std::int32_t r = mySMInterface ? dsStartPage(1) : 0;
    if (r == 0) r = ds::native::getScanImageFile(*this, 0);
    TW_HANDLE image = nullptr;
    const bool picture = mFileFormat == TWFF_PICT;
    if (r == 0 && picture)
        r = appManipulation(9) ? ds::native::createPictImageQD(*this) : ds::native::createPictImage(*this);
    if (r == 0 && picture) {
        image = ds::native::pictureForHost(mPictureHdl);
        if (!image) r = kStepFailed;
    }
    if (r == 0 && !picture) r = ds::native::createDIBImage(*this, image);
    // 5.
    if (r == 0 && deviceError(*this) == 0) {
        *handle = image;
        DisposeHandle(mPictureHdl);
        mPictureHdl = nullptr;
        mIsTransferReady = 0;
        mXferDone = 1;
        mCurrentState = ds::kStateTransferring;
        mConditionCode = TWCC_SUCCESS;
        return TWRC_XFERDONE;
    }
    // 6.
    TW_UINT16 rc;
    if (r == kNoPicture && deviceError(*this) == 0) {
        if (mDoneNextPage == 1) dsEndScan(0);
        ds::withLock(DS_ERR_NUMBER_LOCK, [&] {
            mDeviceError = kErrorNothing;
            mErrNum = {0, 0, 0};
        });
        dsCheckError(cf::Dictionary::null(), 1);
        rc = dsTransferErrorEnding(0, 0);
    } else {
        rc = dsTransferErrorEnding(r, 0);
    }
    *handle = nullptr;
    twain_memory::free(image);
    DisposeHandle(mPictureHdl);
    mPictureHdl = nullptr;
    mIsTransferReady = 0;
    mCurrentState = ds::kStateXferReady;
    return rc;
}
