// The XML job documents exchanged with newer scanners: StartJob, EndJob and the VendorCmd that
// shifts the device into scanning mode, built from fixed templates; the device's replies read;
// reply and parser errors turned into the driver's 2-byte status (class << 8 | detail).
//
// Replies are read by their received length only: device buffers carry no terminator.
#pragma once

#include "devices/lld/xml/clxml.h"

#ifdef __cplusplus
extern "C" {
#endif

// Results (unsigned 16-bit). A parser result is passed on as its low 16 bits.
static const uint16_t kIvecNoErr = 0;
static const uint16_t kIvecErrMemory = 0x0100;
static const uint16_t kIvecErrParam = 0x0200;
static const uint16_t kIvecErrServiceType = 0x0300;
static const uint16_t kIvecErrOtherDetail = 0x2000;  // "NG" with a response_detail not in the table

// Document types.
static const uint8_t kIvecStartJob = 1;
static const uint8_t kIvecEndJob = 2;
static const uint8_t kIvecVendorCmd = 3;  // ModeShift

typedef struct IvecPathValue {
    char* path;   // own copies
    char* value;  // null when the path is only read
} IvecPathValue;

// A new document, or null with *code set (0 on success). Free it with ZRVSDisposePTR. The flag
// matters for VendorCmd only: without it the job id is one blank.
char* CreateIvecCmdString(uint8_t type, const char* jobId, uint8_t useJobId, uint16_t* code);
// On a StartJobResponse *jobId receives a new string (free with ZRVSDisposePTR); otherwise it is
// left alone.
uint16_t GetResponseFromXMLText(char** jobId, const char* text, uint32_t length);
uint16_t cnvIvecErrToLLDErr(int32_t code);

// A request over document[startOffset, length) with a 1024-byte output buffer.
uint16_t InitIvecRequest(ClXmlRequest* request, const char* document, uint32_t length, const IvecPathValue* pairs,
                         uint32_t count, uint32_t startOffset);
void FreeIvecRequest(ClXmlRequest* request);  // also a half-built one
uint16_t SetIvecPathValue(IvecPathValue* pair, const char* path, const char* value);
void FreeIvecPathValues(IvecPathValue* pairs, uint32_t count);

#ifdef __cplusplus
}  // extern "C"

namespace ivec {

// The button plug-in accepts empty path, value and job-id strings; the driver refuses them.
enum class EmptyStrings { Refuse, Accept };

uint16_t SetIvecPathValue(IvecPathValue* pair, const char* path, const char* value, EmptyStrings empty);
char* CreateIvecCmdString(uint8_t type, const char* jobId, uint8_t useJobId, uint16_t* code, EmptyStrings empty);
uint16_t GetResponseFromXMLText(char** jobId, const char* text, uint32_t length, EmptyStrings empty);

}  // namespace ivec
#endif
