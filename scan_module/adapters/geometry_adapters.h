// Adapters of the plug-ins that change an image's geometry or clean it as a whole: the line scaler
// (ZOOM, module 0x0F), rotation and mirror (ROTATE, 0x02), infrared and soft-infrared dust removal
// (IR and SIR, 0x03), film dust and scratch removal (TIVA, 0x0B), moire reduction (MOIRE, 0x0D), and
// the document (TDG, 0x70) and photo (VXM or FDP, 0x60) automatic corrections.
//
// Initialisers take the address of the caller's work pointer and set it only on success; terminates
// take that address, end the plug-in's state, free the record and clear the pointer (a null pointer
// does nothing). Line operations return 1 for a line, 0 for none yet, or the scan module's code.
#pragma once

#include <cstdint>

#include "scan_module/chain/stage_qlgip.h"

struct PlugInInfo;

// ---- ZOOM, line scaling (module 0x0F) ----
std::int32_t resize_initialze2(void** work, PlugInInfo* entry, QLGIP_struct* gip);
std::int32_t resize_initialze(void** work, PlugInInfo* entry, std::int32_t targetWidth, std::int32_t targetHeight,
                              std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t samples,
                              std::int32_t depth);
std::int32_t resize_set_line(void* work, std::uint8_t* line);
std::int32_t resize_get_line(void* work, std::uint8_t* out);
void resize_teminate(void** work);

// ---- ROTATE, rotation and mirror (module 0x02), option kind 5 ----
std::int32_t rotate_initialze(void** work, PlugInInfo* entry, QLGIP_struct* gip);
std::int32_t rotate_set_line(void* work, std::uint8_t* line);
std::int32_t rotate_get_line(void* work, std::uint8_t* out);
// The file rotation through the plug-in: input bitmap to TIFF, rotateBitmap, result into the output.
std::int32_t rotate_main(void* work);
// From the cancel thread: asks a running banded rotation to stop.
void rotate_cancel(void* work);
void rotate_terminate(void** work);
// Images of more bytes than `bytes` are rotated through files rather than in memory; -1 (the
// default) leaves it to the bitmap store. Returns the previous limit.
std::int64_t SMSetRotateMemoryLimit(std::int64_t bytes);

// ---- TIVA, film dust and scratch removal (module 0x0B), option kind 7 ----
std::int32_t Tiva_initialze(void** work, PlugInInfo* entry, QLGIP_struct* gip);
// The number of lines ready after this line, or the error.
std::int32_t Tiva_set_line(void* work, std::uint8_t* line);
std::int32_t Tiva_get_line(void* work, std::uint8_t* out);
void Tiva_teminate(void** work);

// ---- MOIRE, moire reduction (module 0x0D) ----
std::int32_t moire_initialize(void** work, PlugInInfo* entry, QLGIP_struct* gip);
std::int32_t moire_set_line(void* work, std::uint8_t* line);
std::int32_t moire_get_line(void* work, std::uint8_t* out);
void moire_terminate(void** work);

// ---- TDG, document automatic correction (module 0x70), option kind 8 ----
inline constexpr std::int32_t kTDGBadVersion = 0x70000001;
std::int32_t startTDG(PlugInInfo* entry, std::int32_t version);
std::int32_t af_document_initialize(void** work, PlugInInfo* entry, QLGIP_struct* gip);
std::int32_t af_document_set_line(void* work, std::uint8_t* line);
std::int32_t af_document_get_line(void* work, std::uint8_t* out);
void af_document_terminate(void** work);

// ---- VXM or FDP, photo automatic correction (module 0x60), option kind 8 ----
// `vxm` is 1 for the VXM plug-in (which also gets the depth), 0 for FDP.
std::int32_t af_photo_initialize(void** work, PlugInInfo* entry, QLGIP_struct* gip, std::int32_t vxm);
std::int32_t af_photo_set_line(void* work, std::uint8_t* line);
std::int32_t af_photo_get_line(void* work, std::uint8_t* out);
// The number of faces found (0 is a success), or the error.
std::int32_t af_photo_get_faces(void* work);
void af_photo_terminate(void** work);

// ---- IR and SIR, infrared dust removal (module 0x03), option kind 6 ----
std::int32_t IR_initialze(void** work, PlugInInfo* entry, QLGIP_struct* gip);
std::int32_t IR_set_line(void* work, std::uint8_t* line);
std::int32_t IR_get_line(void* work, std::uint8_t* out);
std::int32_t IR_main(void* work);
// The process-wide flag the infrared plug-in polls.
extern "C" std::uint8_t IR_CallBack();
// From the cancel thread: sets the stage's flag and the process-wide one.
void IR_cancel(void* work);
void IR_terminate(void** work);

std::int32_t SIR_initialze(void** work, PlugInInfo* entry, QLGIP_struct* gip);
std::int32_t SIR_set_line(void* work, std::uint8_t* line);
std::int32_t SIR_get_line(void* work, std::uint8_t* out);
std::int32_t SIR_main(void* work);
extern "C" std::uint8_t SIR_CallBack();
void SIR_terminate(void** work);
