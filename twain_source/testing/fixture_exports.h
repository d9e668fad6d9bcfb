// The fixture data-source bundle's test exports: its UI doubles (installed as the bundle's
// provider at the first call) and its current data-source object. Tests find them with dlsym in
// the loaded bundle (fixture_access.h).
#pragma once

#include "twain_source/entry/ql_twain.h"
#include "twain_source/testing/ui_doubles.h"

extern "C" {
ui_doubles::Doubles* ds_testing_ui_doubles();
QLTWAIN_KV582N_180100* ds_testing_data_source();
}
