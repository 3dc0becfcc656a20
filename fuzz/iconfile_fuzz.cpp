// Feeds each input to the decoder as a file that was read, as every program that reads icon files
// decodes it.
#include "support/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (4u << 20)) return 0;
    fixture::DecodeAsEveryReader(data, size);
    return 0;
}
