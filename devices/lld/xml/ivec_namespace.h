// The command namespaces of the XML job documents. The driver, the button plug-in and the
// simulated scanner all take their URIs from here, so both sides of a conversation name the same
// namespaces. The host is a reserved .invalid name of our own; only the paths are fixed.
#pragma once

#define QL_IVEC_NS_HOST "http://ns.quillora.invalid"

#define QL_IVEC_NS_COMMON QL_IVEC_NS_HOST "/ns/cmd/2008/07/common/"      // prefix "ivec"
#define QL_IVEC_NS_VENDOR QL_IVEC_NS_HOST "/ns/cmd/2008/07/pelva/"       // prefix "vpx"
#define QL_IVEC_NS_PRINT QL_IVEC_NS_HOST "/ns/wdp/2008/01/print/"        // prefix "pktn"
#define QL_IVEC_NS_VENDOR_2010 QL_IVEC_NS_HOST "/ns/cmd/2010/05/pelva/"  // prefix "ikw"

#ifdef __cplusplus
inline constexpr char kIvecNamespaceHost[] = QL_IVEC_NS_HOST;
inline constexpr char kIvecNamespaceCommon[] = QL_IVEC_NS_COMMON;
inline constexpr char kIvecNamespaceVendor[] = QL_IVEC_NS_VENDOR;
#endif
