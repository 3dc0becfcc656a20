// Feeds each input to the decoder as the PNG entries of a Windows icon: the directory is made
// here, naming every PNG in the input, so that the fuzzer's work goes into the PNGs' chunks and
// the budget that the entries of a file share.
#include "support/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (4u << 20)) return 0;
    const fixture::Bytes file = fixture::WinFileNamingEveryPng(data, size);
    fixture::DecodeAsEveryReader(file.data(), file.size());
    return 0;
}
