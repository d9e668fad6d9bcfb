// Operations of the data source whose own code comes with later work. Each answers as the source
// does while that piece is absent; the work that brings the piece replaces its stub here.
#include "twain_source/entry/ds_alm_data.h"
#include "twain_source/entry/ql_twain.h"

