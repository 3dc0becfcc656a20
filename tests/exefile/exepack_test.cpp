// The two page decoders over streams worked out by hand: every token kind, copies that overlap
// what they write, pages the data leaves short, and the streams that must fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exefile/exefile.h"

namespace {

using Decoder = PCSZ (*)(const uint8_t*, size_t, uint8_t*, size_t);

// The page a stream decodes into, or "fails: <reason>". The page starts out as garbage, so that
// the zero-filled tail is seen to be written.
std::string Decode(Decoder decode, const std::vector<uint8_t>& data, size_t cbPage) {
    std::vector<uint8_t> page(cbPage, 0xEE);
    if (PCSZ pszFault = decode(data.data(), data.size(), page.data(), page.size()))
        return std::string("fails: ") + pszFault;
    return std::string(page.begin(), page.end());
}

std::string Zeros(size_t cb) { return std::string(cb, '\0'); }

// A stream that must fail, with the page it is decoded into and what it fails with.
struct FailingStream {
    const char* what;
    std::vector<uint8_t> stream;
    size_t cbPage;
    const std::string& result;
};

TEST(CompressedPageTest, EachTokenKindWritesWhatItSays) {
    const std::vector<uint8_t> stream = {0x0C, 'a',  'b',  'c',  // 3 literal bytes
                                         0x15, 0x02, 'd',        // 01: 1 literal, then 4 bytes from 4 back
                                         0x00, 0x03, 'x',        // a run of 3
                                         0x1E, 0x00,             // 10: 6 bytes from 1 back, overlapping what it writes
                                         0x4B, 0x21, 0x00, 'p',
                                         'q',         // 11: 2 literals, then 5 bytes from 2 back, overlapping
                                         0x00, 0x00,  // the end: what follows is not read
                                         0xFF, 0xFF};
    EXPECT_EQ(Decode(ExpandCompressedPage, stream, 32),
              "abcdabcd"
              "xxx"
              "xxxxxx"
              "pqpqpqp" +
                  Zeros(8));
}

TEST(CompressedPageTest, ALongCopyAndAnEmptyStreamFillThePage) {
    // 11 with no literals: 40 bytes from 2 back.
    const std::vector<uint8_t> copy = {0x08, 'a', 'b', 0x03, 0x2A, 0x00};
    std::string ab;
    for (int i = 0; i < 21; ++i) ab += "ab";
    EXPECT_EQ(Decode(ExpandCompressedPage, copy, 42), ab);
    EXPECT_EQ(Decode(ExpandCompressedPage, {}, 16), Zeros(16));
}

// A copy from far enough back is moved in blocks when the page has room after it, and byte by
// byte when it ends the page: the same bytes either way.
TEST(CompressedPageTest, AFarCopyWritesTheSameWithOrWithoutRoomAfterIt) {
    const std::vector<uint8_t> stream = {0x28, '0',  '1', '2', '3', '4', '5', '6', '7', '8', '9',  // 10 literals
                                         0x43, 0xA3, 0x00};  // 11: 13 bytes from 10 back
    EXPECT_EQ(Decode(ExpandCompressedPage, stream, 23),
              "0123456789"
              "0123456789012");
    EXPECT_EQ(Decode(ExpandCompressedPage, stream, 64),
              "0123456789"
              "0123456789012" +
                  Zeros(41));
}

TEST(CompressedPageTest, StreamsThatReachOutsideThePageOrTheDataFail) {
    const std::string kBefore = "fails: a copy reaches before the page's start";
    const std::string kPastEnd = "fails: a token writes past the page's end";
    const std::string kShort = "fails: a token runs past the page's data";
    const FailingStream cases[] = {
        {"a copy at the page's start", {0x12, 0x00}, 16, kBefore},
        {"a copy from further back than written", {0x08, 'a', 'b', 0x32, 0x00}, 16, kBefore},
        {"a copy from no distance", {0x04, 'a', 0x02, 0x00}, 16, kBefore},
        {"a copy past the end", {0x10, 'a', 'b', 'c', 'd', 0x4E, 0x00}, 8, kPastEnd},
        {"literals of a copy past the end", {0x04, 'a', 0x4F, 0x20, 0x00, 'p', 'q', 'r'}, 3, kPastEnd},
        {"a run past the end", {0x00, 0x05, 'x'}, 4, kPastEnd},
        {"literals past the end", {0x0C, 'a', 'b', 'c'}, 2, kPastEnd},
        {"literals running off the data", {0x0C, 'a'}, 16, kShort},
        {"literals of a copy running off the data", {0x04, 'a', 0x4F, 0x10, 0x00, 'p'}, 16, kShort},
        {"a 16-bit token cut", {0x15}, 16, kShort},
        {"a 24-bit token cut", {0x4B, 0x21}, 16, kShort},
        {"a run cut", {0x00, 0x05}, 16, kShort},
        {"a lone zero", {0x00}, 16, kShort},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(ExpandCompressedPage, c.stream, c.cbPage), c.result) << c.what;
}

TEST(IteratedPageTest, RecordsRepeatTheirBytesAndThePageIsZeroFilled) {
    const std::vector<uint8_t> stream = {3, 0, 2, 0, 'a', 'b',       // "ab" 3 times
                                         1, 0, 3, 0, 'x', 'y', 'z',  // "xyz" once
                                         0, 0, 1, 0, '!',            // nothing
                                         4, 0, 1, 0, '-'};           // "-" 4 times
    EXPECT_EQ(Decode(ExpandIteratedPage, stream, 16), "abababxyz----" + Zeros(3));
    EXPECT_EQ(Decode(ExpandIteratedPage, {}, 4), Zeros(4));
    // Records of no bytes with the largest count, a page's worth: each is passed over at once.
    std::vector<uint8_t> empty;
    for (int i = 0; i < 16384; ++i) empty.insert(empty.end(), {0xFF, 0xFF, 0, 0});
    empty.insert(empty.end(), {2, 0, 1, 0, 'z'});
    EXPECT_EQ(Decode(ExpandIteratedPage, empty, 4), "zz" + Zeros(2));
}

TEST(IteratedPageTest, RecordsThatRunOffTheDataOrThePageFail) {
    const std::string kData = "fails: a record runs past the page's data";
    const std::string kPage = "fails: a record runs past the page's end";
    const FailingStream cases[] = {
        {"a length past the data", {2, 0, 5, 0, 'a', 'b'}, 16, kData},
        {"a record's head cut", {1, 0, 1}, 16, kData},
        {"a count past the page", {5, 0, 1, 0, 'a'}, 4, kPage},
        {"the largest count", {0xFF, 0xFF, 1, 0, 'a'}, 4096, kPage},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(ExpandIteratedPage, c.stream, c.cbPage), c.result) << c.what;
}

}  // namespace
