/*
 * Checks the text compressor from both ends: what Compress writes, Decompress must restore, and
 * the intermediate form must be padded Base64 around raw DEFLATE, which zlib confirms
 * independently. Damaged text must raise an error.
 */
#include "lib/utils/string_compression.h"

#include <gtest/gtest.h>
#include <zlib.h>

using spectrel::utils::Base64Decode;
using spectrel::utils::Base64Encode;
using spectrel::utils::StringCompression;

namespace {

TEST(StringCompressionTest, RoundTripsAnyText)
{
    std::string big;
    // Builds 53,890 bytes of repetitive text, far more than the short samples.
    for (int i = 0; i < 5000; ++i) big += "{\"Xp\":" + std::to_string(i) + "}";
    for (const std::string& text : {std::string(), std::string("a"), std::string("Grüße, 日本語, Ёжик 🎨"), std::string("\0x\0", 3), big})
        EXPECT_EQ(StringCompression::Decompress(StringCompression::Compress(text)), text);
}

TEST(StringCompressionTest, OutputIsPaddedBase64OfRawDeflate)
{
    const std::string text = "hello hello hello hello";
    const std::string compressed = StringCompression::Compress(text);
    EXPECT_EQ(compressed.size() % 4, 0u);
    EXPECT_EQ(compressed.find('\n'), std::string::npos);
    auto raw = Base64Decode(compressed);
    ASSERT_TRUE(raw.has_value());
    // A zlib wrapper would start with 0x78; raw DEFLATE inflates with windowBits -15 only.
    z_stream stream{};
    // The negative value tells zlib to expect no header or checksum; 15 is the largest window, 32
    // KB. The 64-byte buffer exceeds the 23 bytes expected, so a single Z_FINISH call can reach
    // the end.
    ASSERT_EQ(inflateInit2(&stream, -15), Z_OK);
    std::string out(64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(raw->data());
    stream.avail_in = uInt(raw->size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    EXPECT_EQ(out, text);
}

TEST(StringCompressionTest, Base64MatchesStandardVectors)
{
    // One, two and three input bytes cover each padding length. The last case yields the values
    // 62, 63 and 60, which fixes "+" and "/" as the final two symbols.
    struct Case {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xfb\xff", "+/8="}};
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.plain), c.encoded);
        EXPECT_EQ(Base64Decode(c.encoded).value_or("<none>"), c.plain);
    }
    for (const char* bad : {"Zg=", "Z===", "Zm9v!A==", "Zg==Zg==", "=Zg="}) EXPECT_FALSE(Base64Decode(bad).has_value()) << bad;
}

TEST(StringCompressionTest, DamagedInputThrowsInsteadOfReturningGarbage)
{
    const std::string good = StringCompression::Compress("some text that compresses");
    // The second input is valid Base64, but its first bits select DEFLATE's reserved block type.
    // The third drops eight characters, two whole groups, so the Base64 still decodes and the
    // stream just ends early.
    for (const std::string& bad : {std::string("not base64!"), Base64Encode("\xff\xff\xff\xff"), good.substr(0, good.size() - 8)})
        EXPECT_THROW(StringCompression::Decompress(bad), std::runtime_error) << bad;
}

} // namespace
