// The command namespaces of the XML job documents as the scanner knows them. The simulator keeps
// its own copy rather than the driver's, so that a wrong URI on the driver's side shows as a
// refused document instead of being shared by both ends.
#pragma once

#define QL_SIM_NS_HOST "http://ns.quillora.invalid"
#define QL_SIM_NS_COMMON QL_SIM_NS_HOST "/ns/cmd/2008/07/common/"  // prefix "ivec"
#define QL_SIM_NS_VENDOR QL_SIM_NS_HOST "/ns/cmd/2008/07/pelva/"   // prefix "vpx"
