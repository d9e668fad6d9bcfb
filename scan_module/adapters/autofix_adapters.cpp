// The whole-image automatic corrections: the document fix (TDG) and the photo fix (FDP, or VXM
// without it). Both plug-ins collect the lines themselves and give lines back once they have run.
#include "filters/crop_geometry/vxm/vxm_filter.h"
#include "filters/tone_colour/tdg/tdg_filter.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/adapters/geometry_adapters.h"

namespace {

// Two adapters of the same shape put whole-image plug-ins behind a line interface. Each initialize
// call checks the option kind, opens a plug-in handle, describes the image and runs the update
// operation, and only then stores its work in the slot. Lines then go in through the set call,
// which announces no output, and come out through the get call. For the document fix, startTDG has
// to load and check the parameter block before af_document_initialize passes it on.
inline constexpr std::int32_t kDocumentFixWrongOption = 0x70000000;
inline constexpr std::int32_t kPhotoFixWrongOption = 0x60000000;

// handle is opened by the plug-in and closed only through its terminate operation, never freed
// here. interface is kept so that the line calls can look up their operations without the entry.
struct DocumentFixWork {
    void* interface;
    void* handle;
};

// Just one of fdp and vxm is set, as useVXM tells, so later calls go through photoInterface
// instead of reading either field directly.
struct PhotoFixWork {
    void* fdp;  // the interface in use when not VXM
    void* handle;
    void* vxm;
    std::int32_t useVXM;
};

void* photoInterface(const PhotoFixWork* w) { return w->useVXM ? w->vxm : w->fdp; }

// 0 (no line now) and 1 (a line) pass; anything else is the plug-in's error with the module byte.
std::int32_t lineResult(std::uint8_t module, std::int32_t r) {
    return r == 0 || r == 1 ? r : SMAdapterError(module, 0, r);
}

}  // namespace

// ---- document fix ----

std::int32_t startTDG(PlugInInfo* entry, std::int32_t version) {
    if (version != 1) return kTDGBadVersion;
    if (SMLoadEntryParameter(entry) != 0) return SMAdapterError(kSMModuleDocumentFix, 0, 0xFFFF);
    // The plug-in reads the block as far as its own size field says and is handed no length: a
    // file shorter than it declares is refused here, like one that cannot be loaded.
    const std::optional<std::size_t> size = SMEntryParameterSize(entry);
    const auto* bytes = static_cast<const std::uint8_t*>(static_cast<const void*>(entry->Parameter));
    // The size field lies in bytes 8 to 11, so the length is tested before it is read. The test
    // for an empty optional must stay ahead of the dereference.
    if (!size || *size < 16 || !bytes) return SMAdapterError(kSMModuleDocumentFix, 0, 0xFFFF);
    // The field is put together byte by byte, lowest first, so neither alignment nor the machine's
    // byte order matters. Bytes 00 01 00 00 give 256: a block of 200 bytes is refused, one of 300
    // passes.
    const std::uint32_t declared = std::uint32_t(bytes[8]) | std::uint32_t(bytes[9]) << 8 |
                                   std::uint32_t(bytes[10]) << 16 | std::uint32_t(bytes[11]) << 24;
    if (declared > *size) return SMAdapterError(kSMModuleDocumentFix, 0, 0xFFFF);
    return 0;
}

std::int32_t af_document_initialize(void** slot, PlugInInfo* entry, QLGIP_struct* gip) {
    SMStoreWork(slot, nullptr);
    // The kind must be checked before options is cast, since the cast itself checks nothing.
    if (!SMOptionKindIs(gip, kQLGIPAutoFix)) return kDocumentFixWrongOption;
    const auto* o = static_cast<const QLGIPDocumentFixOption*>(gip->options);
    auto init = SMOperation<TDGInitializeFn>(entry, kTDGOpInitialize);
    auto term = SMOperation<TDGTerminateFn>(entry, kTDGOpTerminate);
    auto update = SMOperation<TDGUpdateFn>(entry, kTDGOpUpdate);
    auto parameter = SMOperation<TDGSetParameterFn>(entry, kTDGOpSetParameter);
    auto width = SMOperation<TDGSetU32Fn>(entry, kTDGOpSetWidth);
    auto height = SMOperation<TDGSetU32Fn>(entry, kTDGOpSetHeight);
    auto sample = SMOperation<TDGSetU16Fn>(entry, kTDGOpSetSample);
    auto depth = SMOperation<TDGSetU16Fn>(entry, kTDGOpSetDepth);
    auto resolution = SMOperation<TDGSetU32Fn>(entry, kTDGOpSetResolution);
    auto gamma = SMOperation<TDGSetDoubleFn>(entry, kTDGOpSetMonitorGamma);
    // Every operation used during set-up, terminate included, must be present before the handle is
    // opened, so that a half-configured handle can still be closed. The line operations are looked
    // up at each call instead.
    if (!init || !term || !update || !parameter || !width || !height || !sample || !depth || !resolution || !gamma)
        return SMPlugInError(kSMModuleDocumentFix, -1);
    auto* w = SMNewWork<DocumentFixWork>();
    if (!w) return SMMemoryError(kSMModuleDocumentFix);
    w->interface = entry->interface;
    if (const std::int32_t r = init(&w->handle); r != 0) {
        SMDiscardWork(w);
        return SMPlugInError(kSMModuleDocumentFix, r);
    }
    parameter(w->handle, entry->Parameter);
    width(w->handle, static_cast<std::uint32_t>(gip->width));
    height(w->handle, static_cast<std::uint32_t>(gip->height));
    sample(w->handle, static_cast<std::uint16_t>(gip->samples));
    depth(w->handle, static_cast<std::uint16_t>(gip->depth));
    resolution(w->handle, static_cast<std::uint32_t>(gip->resolution_x));
    gamma(w->handle, o->monitorGamma);
    // update runs after all the setters, once the handle has the full description of the image,
    // and its result decides whether the stage exists.
    if (const std::int32_t r = update(w->handle); r != 0) {
        // init has succeeded, so the handle is closed before the work that holds it is discarded.
        term(&w->handle);
        SMDiscardWork(w);
        return SMPlugInError(kSMModuleDocumentFix, r);
    }
    SMStoreWork(slot, w);
    return 0;
}

// The answer is 0 even for the last line, so the caller has to ask af_document_get_line whether
// output is ready.
std::int32_t af_document_set_line(void* work, std::uint8_t* line) {
    auto* w = static_cast<DocumentFixWork*>(work);
    auto set = SMOperation<TDGSetLineFn>(w->interface, kTDGOpSetLine);
    if (!set) return SMPlugInError(kSMModuleDocumentFix, -1);
    set(w->handle, line);
    return 0;
}

std::int32_t af_document_get_line(void* work, std::uint8_t* out) {
    auto* w = static_cast<DocumentFixWork*>(work);
    auto get = SMOperation<TDGGetLineFn>(w->interface, kTDGOpGetLine);
    // A missing operation becomes -1, which lineResult turns into an error; 0 would pass as "no
    // line now".
    return lineResult(kSMModuleDocumentFix, get ? get(w->handle, out) : -1);
}

void af_document_terminate(void** slot) {
    if (!slot || !*slot) return;
    auto* w = static_cast<DocumentFixWork*>(*slot);
    // The handle is closed first because term is given the address of a field inside the work.
    if (auto term = SMOperation<TDGTerminateFn>(w->interface, kTDGOpTerminate); term && w->handle) term(&w->handle);
    SMDeleteWork<DocumentFixWork>(slot);
}

// ---- photo fix ----

std::int32_t af_photo_initialize(void** slot, PlugInInfo* entry, QLGIP_struct* gip, std::int32_t vxm) {
    // FDP and VXM are driven through the same operation numbers and function types. vxm only
    // decides which interface field is filled and whether the depth is sent.
    SMStoreWork(slot, nullptr);
    if (!SMOptionKindIs(gip, kQLGIPAutoFix)) return kPhotoFixWrongOption;
    const auto* o = static_cast<const QLGIPPhotoFixOption*>(gip->options);
    auto init = SMOperation<VXMInitializeFn>(entry, kVXMOpInitialize);
    auto term = SMOperation<VXMTerminateFn>(entry, kVXMOpTerminate);
    auto update = SMOperation<VXMUpdateFn>(entry, kVXMOpUpdate);
    auto width = SMOperation<VXMSetValueFn>(entry, kVXMOpSetWidth);
    auto height = SMOperation<VXMSetValueFn>(entry, kVXMOpSetHeight);
    auto filename = SMOperation<VXMSetFilenameFn>(entry, kVXMOpSetFilename);
    // For FDP the null is intended: the check below counts a missing depth operation as a failure
    // only when vxm is set.
    auto depth = vxm ? SMOperation<VXMSetValueFn>(entry, kVXMOpSetDepth) : nullptr;
    if (!init || !term || !update || !width || !height || !filename || (vxm && !depth))
        return SMPlugInError(kSMModulePhotoFix, -1);
    auto* w = SMNewWork<PhotoFixWork>();
    if (!w) return SMMemoryError(kSMModulePhotoFix);
    w->useVXM = vxm ? 1 : 0;
    (vxm ? w->vxm : w->fdp) = entry->interface;
    if (const std::int32_t r = init(&w->handle); r != 0) {
        SMDiscardWork(w);
        return SMPlugInError(kSMModulePhotoFix, r);
    }
    width(w->handle, static_cast<std::int32_t>(gip->width));
    height(w->handle, static_cast<std::int32_t>(gip->height));
    // A null path is sent as an empty string, so the plug-in gets a valid pointer either way.
    filename(w->handle, o->path ? o->path : "");
    if (vxm) depth(w->handle, static_cast<std::int32_t>(gip->depth));
    if (const std::int32_t r = update(w->handle); r != 0) {
        // As in the document fix, a handle that was opened is closed before its work goes.
        term(&w->handle);
        SMDiscardWork(w);
        return SMPlugInError(kSMModulePhotoFix, r);
    }
    SMStoreWork(slot, w);
    return 0;
}

std::int32_t af_photo_set_line(void* work, std::uint8_t* line) {
    auto* w = static_cast<PhotoFixWork*>(work);
    auto set = SMOperation<VXMSetLineFn>(photoInterface(w), kVXMOpSetLine);
    if (!set) return SMPlugInError(kSMModulePhotoFix, -1);
    set(w->handle, line);
    return 0;
}

std::int32_t af_photo_get_line(void* work, std::uint8_t* out) {
    auto* w = static_cast<PhotoFixWork*>(work);
    auto get = SMOperation<VXMGetLineFn>(photoInterface(w), kVXMOpGetLine);
    const std::int32_t r = get ? get(w->handle, out) : -1;
    // Errors are built by SMModuleCode here, not by SMAdapterError as in lineResult, so the two
    // get calls do not share one error path.
    return r == 0 || r == 1 ? r : SMModuleCode(kSMModulePhotoFix, r);
}

// Answers the plug-in's count, 0 included, and turns a negative one into an error. Unlike the line
// calls, it accepts a null work and reports it.
std::int32_t af_photo_get_faces(void* work) {
    auto* w = static_cast<PhotoFixWork*>(work);
    if (!w) return SMPlugInError(kSMModulePhotoFix, -1);
    auto faces = SMOperation<VXMGetFacesFn>(photoInterface(w), kVXMOpGetFaces);
    const std::int32_t n = faces ? faces(w->handle) : -1;
    return n < 0 ? SMAdapterError(kSMModulePhotoFix, 0, n) : n;
}

void af_photo_terminate(void** slot) {
    if (!slot || !*slot) return;
    auto* w = static_cast<PhotoFixWork*>(*slot);
    // photoInterface leads back to the plug-in that opened the handle, the one that must also
    // close it.
    if (auto term = SMOperation<VXMTerminateFn>(photoInterface(w), kVXMOpTerminate); term && w->handle)
        term(&w->handle);
    SMDeleteWork<PhotoFixWork>(slot);
}
