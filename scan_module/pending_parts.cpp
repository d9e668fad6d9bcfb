// Operations of the scan module whose own code comes with later work. Each answers as the module
// does while that piece is absent: no stage, no table, nothing started; where the piece would have
// been needed, 0xA0000 (a start-up that cannot be completed). The work that brings a piece deletes
// its stubs here.
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"

// ---- jobs: what the scan job calls of later parts ----
// A multi-scan cannot search without its search.
std::int32_t ScanInterface_5::SetupMultiScan(ScanInfo&) { return kSMErrorStartUp; }
std::int32_t ScanInterface_5::SetupFilmMultiScan(ScanInfo&) { return kSMErrorStartUp; }

// ---- commands answered by later parts: the poster's userInfo is left as it was ----
void ScanInterface_5::cropCorrect2(const ns::Notification&) {}

// ---- automatic tone, per-crop bitmaps and crop search, as the chain set-ups call them ----
// Without a tone plug-in there is no table and no automatic-gamma stage; the document type is 0;
// the gutter-shadow gamma is 1.0; the per-crop bitmaps are not made.
std::int32_t ScanInterface_5::getAutoToneTable(ScanInfo&, SmBlock& table, std::shared_ptr<smBITMAP_5>) {
    table.reset();
    return spam && (spam->RACS || spam->STAD) ? kSMErrorStartUp : 0;
}
std::int32_t ScanInterface_5::AGSetup(ScanInfo&, void** work, std::int32_t, std::int32_t, std::int32_t,
                                      std::int32_t) {
    *work = nullptr;
    return spam && spam->AG ? kSMErrorStartUp : 0;
}
std::int32_t ScanInterface_5::GetDocumentType(ScanInfo&, std::shared_ptr<smBITMAP_5>) { return 0; }
double ScanInterface_5::GetRuZEGamma() { return 1.0; }
std::int32_t ScanInterface_5::CreateParameterBitmaps(ScanInfo&) { return kSMErrorStartUp; }
std::int32_t ScanInterface_5::CreateDataAndParameterBitmaps(ScanInfo&) { return kSMErrorStartUp; }
std::shared_ptr<smBITMAP_5> ScanInterface_5::createCroppedBitmapCopyOnlyInitialize(ScanInfo&) { return nullptr; }
// Without the crop search there is nothing to search with.
std::int32_t ScanInterface_5::MultiCropProcess(ScanInfo&, std::int32_t) { return kSMErrorStartUp; }

