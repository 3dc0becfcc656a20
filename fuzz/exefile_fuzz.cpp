// Feeds each input to the program reader as a program in memory: lists its resources and reads
// every one of them as the icon file it gives.
#include "exefile/exefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (4u << 20)) return 0;
    ExeMemorySource src(data, size);
    ExeListing listing;
    ListExeResources(src, listing);
    std::vector<uint8_t> bytes;
    std::string reason;
    for (size_t i = 0; i < listing.resources.size(); ++i) ReadExeResource(src, listing, i, bytes, reason);
    ChooseExeIconResource(listing);
    return 0;
}
