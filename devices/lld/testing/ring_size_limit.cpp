// The ring-size limit of the back-pressure tests and the limit on the assembly's instructions;
// only tests link this.
#include "devices/lld/linepath/ring_buffer.h"

void RingBuffer::setSizeLimitForTesting(std::uint32_t bytes) { sSizeLimit = bytes; }
void RingBuffer::limitAssemblyForTesting(AssemblyLimit limit) { sAssemblyLimit = limit; }
