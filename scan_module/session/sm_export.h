// What the scan-module framework QLSM5_09 exports (it builds with hidden visibility).
#pragma once

#define QLSM_EXPORT __attribute__((visibility("default")))
