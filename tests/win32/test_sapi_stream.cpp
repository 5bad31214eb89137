// The stream SAPI renders into: whatever sizes its writes come in, the
// samples reach the speech sink in order, whole and at once; a stopped text
// fails the write that meets the stop and every later one, so SAPI's render
// ends there. (SAPI's own stream over it, and its render, need a real
// Windows: Wine 8's stream object takes no base stream.)
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/win32/sapi_stream.h"

namespace {

// Bytes 0, 1, 2... as a writer would produce them.
std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}

std::vector<int16_t> as_samples(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

struct Received {
    std::vector<int16_t> samples;
    std::vector<int> pieces;  // the size of each delivery
    int refuseAfter = -1;     // deliveries taken before the stop; -1: never
};

win32::PcmStream* stream_into(Received& got) {
    return new win32::PcmStream([&got](const int16_t* s, int n) {
        if (got.refuseAfter >= 0 && static_cast<int>(got.pieces.size()) >= got.refuseAfter) return false;
        got.samples.insert(got.samples.end(), s, s + n);
        got.pieces.push_back(n);
        return true;
    });
}

TEST(PcmStream, WritesOfAnySizeArriveWholeAndInOrder) {
    struct Case {
        const char* name;
        std::vector<ULONG> writes;
        std::vector<int> pieces;  // deliveries expected
    };
    const Case cases[] = {
        {"whole samples", {4, 2}, {2, 1}},
        {"one byte at a time", {1, 1, 1, 1}, {1, 1}},
        {"a sample split across writes", {3, 1}, {1, 1}},
        {"odd, odd, odd", {1, 2, 1}, {1, 1}},
        {"an empty write between", {5, 0, 3}, {2, 2}},
        {"one large write", {44100}, {22050}},
        {"a lone last byte is kept back", {2, 1}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Received got;
        win32::PcmStream* stream = stream_into(got);
        size_t total = 0;
        for (ULONG w : c.writes) total += w;
        std::vector<uint8_t> bytes = pattern(total);
        size_t at = 0;
        for (ULONG w : c.writes) {
            ULONG wrote = 99;
            EXPECT_EQ(stream->Write(bytes.data() + at, w, &wrote), S_OK);
            EXPECT_EQ(wrote, w);
            at += w;
        }
        EXPECT_EQ(got.pieces, c.pieces);
        EXPECT_EQ(got.samples, as_samples(bytes));
        EXPECT_EQ(stream->bytes(), total);
        stream->Release();
    }
}

// A writer that asks where it is, or how long the stream is, is told the
// bytes written; one that would move elsewhere is refused.
TEST(PcmStream, PositionAndSizeAreTheBytesWritten) {
    Received got;
    win32::PcmStream* stream = stream_into(got);
    std::vector<uint8_t> bytes = pattern(6);
    stream->Write(bytes.data(), 6, nullptr);
    ULARGE_INTEGER at{};
    LARGE_INTEGER zero{}, back{};
    back.QuadPart = -2;
    EXPECT_EQ(stream->Seek(zero, STREAM_SEEK_CUR, &at), S_OK);
    EXPECT_EQ(at.QuadPart, 6u);
    EXPECT_EQ(stream->Seek(zero, STREAM_SEEK_END, &at), S_OK);
    EXPECT_NE(stream->Seek(back, STREAM_SEEK_CUR, &at), S_OK);
    EXPECT_NE(stream->Seek(zero, STREAM_SEEK_SET, &at), S_OK);
    STATSTG stat{};
    EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 6u);
    ULONG read = 9;
    char c;
    EXPECT_NE(stream->Read(&c, 1, &read), S_OK);
    EXPECT_EQ(read, 0u);
    stream->Release();
}

// The stop falls on the second delivery: that write fails, nothing of it or
// of any later write arrives, and the stream stays refused.
TEST(PcmStream, AStoppedTextFailsTheWriteAndEveryLaterOne) {
    Received got;
    got.refuseAfter = 1;
    win32::PcmStream* stream = stream_into(got);
    std::vector<uint8_t> bytes = pattern(12);
    ULONG wrote = 0;
    EXPECT_EQ(stream->Write(bytes.data(), 4, &wrote), S_OK);
    EXPECT_FALSE(stream->refused());
    EXPECT_TRUE(FAILED(stream->Write(bytes.data() + 4, 4, &wrote)));
    EXPECT_EQ(wrote, 0u);
    EXPECT_TRUE(stream->refused());
    got.refuseAfter = -1;  // even were the sink to take it again
    EXPECT_TRUE(FAILED(stream->Write(bytes.data() + 8, 4, &wrote)));
    EXPECT_EQ(got.pieces, std::vector<int>{2});
    EXPECT_EQ(stream->bytes(), 4u);
    stream->Release();
}

}  // namespace
