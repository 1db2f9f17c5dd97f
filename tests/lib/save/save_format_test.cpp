/*
 * Pins down the text and byte form of save files by comparing encoded output with hand-written
 * JSON and BSON. The round-trip tests build an envelope, encode it with ToBytes, decode that into
 * a tree and rebuild the record through FromTree, so writer and reader are held to one layout.
 * Other tests feed partial, mistyped or damaged input and expect defaults or SaveFormatError.
 * Tests that compare the sample's dates set the time zone first, because a local time is written
 * with its offset in JSON and as UTC in BSON.
 */
#include <gtest/gtest.h>

#include "lib/save/save_codec.h"
#include "lib/save/save_file.h"
#include "lib/save/level_state_table.h"
#include "tests/lib/save/save_fixture.h"

using namespace spectrel::save;
using spectrel::session::PlayerSession;
using spectrel::utils::DateTime;
using spectrel::utils::DateTimeKind;
using spectrel::utils::TimeSpan;

namespace {

// Whitespace is dropped first, so expected bytes can be laid out one field per line. Each pair of
// digits then gives one byte: "0a00" becomes 0x0a, 0x00. A leftover single digit is ignored.
std::string FromHex(const std::string& hex)
{
    std::string compact;
    for (char c : hex)
        if (!std::isspace(static_cast<unsigned char>(c))) compact += c;
    std::string bytes;
    for (size_t i = 0; i + 1 < compact.size(); i += 2) bytes += char(std::stoi(compact.substr(i, 2), nullptr, 16));
    return bytes;
}

// The envelope of the hand-checked expectations below (the zone is one hour east of UTC).
SaveFile<PlayerSession> SmallSaveFile()
{
    SaveFile<PlayerSession> file;
    file.SessionData = std::make_shared<PlayerSession>();
    file.SessionData->Xp = 10;
    file.SessionData->SoundMuted = true;
    file.SessionData->NumResets = 2;
    file.SessionData->SessionStartTime = *DateTime::FromParts(2026, 3, 4, 1, 0, 0, 0, DateTimeKind::Local);
    // Each unit has a different value, so swapped positions would show in the expected
    // "1.02:03:04".
    file.SessionData->TotalPlayTime = TimeSpan{TimeSpan::TicksPerDay + 2 * TimeSpan::TicksPerHour + 3 * TimeSpan::TicksPerMinute +
                                               4 * TimeSpan::TicksPerSecond};
    // The fraction counts 100-nanosecond ticks: 1,230,000 out of 10,000,000 per second is 0.123 s,
    // a whole number of milliseconds, which is the finest step a BSON date can hold.
    file.DateTime = *DateTime::FromParts(2026, 3, 4, 0, 0, 0, 1'230'000, DateTimeKind::Utc);
    file.GameVersion = "1.2.3";
    return file;
}

TEST(SaveFormatTest, SessionJsonTextIsCompactWithIsoDatesAndDurations)
{
    // POSIX zone strings count westward, so "CET-1" is UTC+1 and the session's 01:00 local start
    // is 00:00 UTC.
    savetest::ScopedTimeZone tz("CET-1");
    const std::string text = SmallSaveFile().ToBytes(Encoding::Json);
    EXPECT_EQ(text,
              "{\"SessionData\":{\"Xp\":10,\"SoundMuted\":true,\"MusicMuted\":false,\"SfxMuted\":false,\"NumResets\":2,"
              "\"SessionStartTime\":\"2026-03-04T01:00:00+01:00\",\"TotalPlayTime\":\"1.02:03:04\"},"
              "\"DateTime\":\"2026-03-04T00:00:00.123Z\",\"GameVersion\":\"1.2.3\"}");
    EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(SmallSaveFile().ToBytes(Encoding::Json, true).find("\n  \"DateTime\""), std::string::npos);
}

TEST(SaveFormatTest, SessionBsonBytesUseUtcDateTimesAndInt32)
{
    savetest::ScopedTimeZone tz("CET-1");
    // Document lengths are little-endian and include their own four bytes and the closing zero: b4
    // is 180 bytes for the envelope, 79 is 121 for the session. A string's length includes its
    // terminator, so the ten characters of "1.02:03:04" give 0b. The two dates differ by 7b, the
    // 123 ms in DateTime.
    const std::string expected = FromHex(R"(
        b4000000
        03 53657373696f6e4461746100 79000000
          10 587000 0a000000
          08 536f756e644d7574656400 01
          08 4d757369634d7574656400 00
          08 5366784d7574656400 00
          10 4e756d52657365747300 02000000
          09 53657373696f6e537461727454696d6500 00f024b69c010000
          02 546f74616c506c617954696d6500 0b000000 312e30323a30333a303400
          00
        09 4461746554696d6500 7bf024b69c010000
        02 47616d6556657273696f6e00 06000000 312e322e3300
        00)");
    EXPECT_EQ(SmallSaveFile().ToBytes(Encoding::Bson), expected);
}

TEST(SaveFormatTest, BothEncodingsReadBackFieldForField)
{
    savetest::ScopedTimeZone tz("CET-1");
    const auto original = SmallSaveFile();
    for (Encoding encoding : {Encoding::Json, Encoding::Bson}) {
        const auto read = SaveFile<PlayerSession>::FromTree(Decode(original.ToBytes(encoding), encoding));
        ASSERT_TRUE(read->SessionData) << int(encoding);
        EXPECT_EQ(*read->SessionData, *original.SessionData) << int(encoding);
        // A BSON date is bare UTC milliseconds, so the reader has to restore the Local kind
        // itself.
        EXPECT_EQ(read->SessionData->SessionStartTime.Kind, DateTimeKind::Local);
        EXPECT_EQ(read->DateTime, original.DateTime);
        EXPECT_EQ(read->GameVersion, original.GameVersion);
    }
}

TEST(SaveFormatTest, ZeroDateTimesAndNullsSurviveBson)
{
    SaveFile<PlayerSession> file;
    file.SessionData = std::make_shared<PlayerSession>();
    const auto read = SaveFile<PlayerSession>::FromTree(DecodeBson(file.ToBytes(Encoding::Bson)));
    ASSERT_TRUE(read->SessionData);
    EXPECT_EQ(read->SessionData->SessionStartTime, DateTime{});
    EXPECT_EQ(read->DateTime, DateTime{});
    EXPECT_FALSE(read->GameVersion.has_value());
}

TEST(SaveFormatTest, ReadersAcceptAnyOrderAndKeepDefaultsForMissingMembers)
{
    const Json tree = DecodeJson(R"({ "GameVersion": "9", "SessionData": { "NumResets": 4 } })");
    const auto file = SaveFile<PlayerSession>::FromTree(tree);
    ASSERT_TRUE(file->SessionData);
    EXPECT_EQ(file->SessionData->NumResets, 4);
    EXPECT_EQ(file->SessionData->Xp, 0);
    EXPECT_EQ(file->SessionData->TotalPlayTime.Ticks, 0);
    EXPECT_EQ(file->GameVersion, "9");
    // A missing SessionData and an explicit null both leave the pointer empty.
    EXPECT_FALSE(SaveFile<PlayerSession>::FromTree(DecodeJson(R"({"DateTime":"2026-01-01T00:00:00Z"})"))->SessionData);
    EXPECT_FALSE(SaveFile<PlayerSession>::FromTree(DecodeJson(R"({"SessionData":null})"))->SessionData);
}

TEST(SaveFormatTest, RecordsThatDoNotFitAreRejected)
{
    // These texts are well-formed JSON, so what fails is type or range: 3000000000 is above the
    // 32-bit maximum of 2147483647, and 1 does not pass for a bool.
    for (const char* text : {R"({"SessionData":{"Xp":"ten"}})", R"({"SessionData":{"Xp":3000000000}})", R"({"SessionData":{"Xp":1.5}})",
                             R"({"SessionData":{"SoundMuted":1}})", R"({"SessionData":{"TotalPlayTime":"forever"}})",
                             R"({"SessionData":{"SessionStartTime":"yesterday"}})", R"({"SessionData":[]})", R"([1,2])"})
        EXPECT_THROW(SaveFile<PlayerSession>::FromTree(DecodeJson(text)), SaveFormatError) << text;
}

TEST(SaveFormatTest, LevelStatesKeepTypeOrderAndShortestFloats)
{
    spectrel::session::LevelState state;
    // B goes in before A to show that insertion order is kept rather than sorted. Below, 0.1f must
    // print as 0.1; widened to double it would read 0.10000000149011612.
    state.TileStates["B"] = {1, 0};
    state.TileStates["A"] = {0};
    state.Moves = 3;
    state.TimeRemaining = 0.1f;
    LevelStateTable table;
    table["level-1"] = state;
    EXPECT_EQ(LevelStateTableToBytes(table, Encoding::Json),
              R"({"level-1":{"TileStates":{"B":[1,0],"A":[0]},"Moves":3,"TimeRemaining":0.1}})");
    for (Encoding encoding : {Encoding::Json, Encoding::Bson}) {
        const auto read = LevelStateTableFromTree(Decode(LevelStateTableToBytes(table, encoding), encoding));
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read.at("level-1"), state);
        EXPECT_EQ(read.at("level-1").TileStates.begin()->first, "B");
    }
}

TEST(SaveFormatTest, MalformedBsonIsRejected)
{
    const std::string good = SmallSaveFile().ToBytes(Encoding::Bson);
    std::string wrongLength = good;
    // The low length byte goes from b4 to b5, claiming 181 bytes where 180 exist.
    wrongLength[0] = char(wrongLength[0] + 1);
    std::string badType = good;
    // Offset 4, just past the length, is the type byte of the first element.
    badType[4] = 0x7f;
    std::string unterminatedString = FromHex("10000000 02 6100 05000000 6162636465 00");
    for (const std::string& bad : {std::string(), good.substr(0, good.size() - 1), good + "x", wrongLength, badType,
                                   unterminatedString, FromHex("05000000 01"), FromHex("0c000000 02 6100 ffffffff 00")})
        EXPECT_THROW(DecodeBson(bad), SaveFormatError);
}

TEST(SaveFormatTest, DeeplyNestedInputIsRefusedNotOverflowed)
{
    // 200 nested documents: each {"a": ...}.
    std::string bytes = FromHex("05000000 00");
    for (int i = 0; i < 200; ++i) {
        // Each wrapper adds four length bytes, three for the type and the zero-terminated name,
        // and one terminator. The first pass turns 5 bytes into 13; after 200 passes the input is
        // 1605 bytes long.
        const int32_t length = int32_t(bytes.size()) + 4 + 3 + 1;
        std::string outer(4, '\0');
        for (int k = 0; k < 4; ++k) outer[size_t(k)] = char((length >> (8 * k)) & 0xff);
        // The literal is split because "\x03a" would be read as a single hex escape.
        bytes = outer + std::string("\x03" "a", 2) + std::string(1, '\0') + bytes + std::string(1, '\0');
    }
    EXPECT_THROW(DecodeBson(bytes), SaveFormatError);
}

} // namespace
