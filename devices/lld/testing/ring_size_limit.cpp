// The ring-size limit of the back-pressure tests; only tests link this.
#include "devices/lld/linepath/ring_buffer.h"

void RingBuffer::setSizeLimitForTesting(std::uint32_t bytes) { sSizeLimit = bytes; }
