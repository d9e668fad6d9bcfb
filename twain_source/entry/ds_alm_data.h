// DSALMData_KV582N_180100: the keeper of the usage record of the model the source drives. The
// data source makes one at open and drops it at close; its record and log file come with the
// usage log.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/cf/value.h"

class DSALMData_KV582N_180100 {
public:
    // Reads the stored log of the device into the record; 1 when the whole file was read.
    std::int32_t readAppLogInfo(const std::string& deviceName);
    // Adds the counts of an open (the usage-log parameters the data source builds).
    void updateALMInfoByDS(const cf::Dictionary& parameters);

    std::mutex ALM_DATA_LOCK;
};
