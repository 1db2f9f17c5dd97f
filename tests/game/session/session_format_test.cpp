/*
 * Pins down the saved form of a player session in JSON and BSON. The tests build a SaveFile around
 * a VantorPlayerSession, or hand-write the JSON for one, then use ToBytes, Decode and FromTree to
 * compare text, bytes or the record that comes back. Dates of kind Local depend on the active time
 * zone, so the tests that compare them hold a ScopedTimeZone while writing and reading.
 * SmallSession supplies the shared starting record, which leaves many members at their defaults.
 */
#include <gtest/gtest.h>

#include "game/session/vantor_player_session.h"
#include "lib/save/save_codec.h"
#include "lib/save/save_file.h"
#include "tests/lib/save/save_fixture.h"

using namespace spectrel::save;
using spectrel::utils::DateTime;
using spectrel::utils::DateTimeKind;
using spectrel::utils::TimeSpan;
using vantor::session::DailyPuzzleType;
using vantor::session::VantorPlayerSession;

namespace {

// Builds a new record on each call, so a test may change it through the shared pointer without
// touching another test's data. The local midnight belongs to whatever zone is active, so a caller
// sets the zone first.
SaveFile<VantorPlayerSession> SmallSession()
{
    SaveFile<VantorPlayerSession> file;
    auto s = std::make_shared<VantorPlayerSession>();
    s->OpenedClusters = {"c1"};
    s->PlayerLevelScores = {{"l1", 7}};
    auto& d = s->DailyPuzzleState;
    d.SessionStartDate = *DateTime::FromParts(2026, 3, 4, 0, 0, 0, 0, DateTimeKind::Local);
    d.SessionIsActive = true;
    d.PackIds[DailyPuzzleType::Past] = "p1";
    d.LevelIds[DailyPuzzleType::Past] = "l1";
    // A key holding nullopt differs from a missing key: Present is written as null, while Future,
    // never set here, does not appear in LevelIds at all.
    d.LevelIds[DailyPuzzleType::Present] = std::nullopt;
    d.CompleteStates[DailyPuzzleType::Past] = true;
    d.ComplimentIndices[DailyPuzzleType::Past] = 3;
    d.ComplimentIndices[DailyPuzzleType::Present] = 9;
    d.ComplimentIndices[DailyPuzzleType::Future] = 14;
    d.CurrentPage = 1;
    d.PreviousDailyLevels = {"l1"};
    d.PreviousPastLevels = {"l1"};
    s->LastVisitedLevelPerPack = {{"l1", "p1"}};
    s->LastVisitedCluster = "c1";
    s->ScoresHidden = true;
    s->Xp = 12;
    // A quarter of a second is written with seven decimals, one per tick digit: 00:10:00.2500000.
    s->TotalPlayTime = TimeSpan{10 * TimeSpan::TicksPerMinute + TimeSpan::TicksPerSecond / 4};
    file.SessionData = s;
    // The Utc kind is written with a closing Z, whereas the Local date above gets the zone's
    // offset.
    file.DateTime = *DateTime::FromParts(2026, 3, 4, 0, 0, 0, 0, DateTimeKind::Utc);
    return file;
}

TEST(SessionFormatTest, JsonTextOfTheGameRecord)
{
    // POSIX zone strings count hours west of UTC, so CET-1 is one hour ahead of it.
    savetest::ScopedTimeZone tz("CET-1");
    // The whole text is compared, so member names, their order and the form of defaults are fixed:
    // an unset date is 0001-01-01T00:00:00 without a zone, and an unset optional is null.
    // SmallSession never sets SessionDay; it is derived from SessionStartDate when writing.
    EXPECT_EQ(SmallSession().ToBytes(Encoding::Json),
              R"({"SessionData":{"OpenedClusters":["c1"],"OpenedPacks":[],"PlayerLevelScores":[{"LevelId":"l1","Score":7}],)"
              R"("DailyPuzzleState":{"SessionStartDate":"2026-03-04T00:00:00+01:00","SessionIsActive":true,"HasRevealedDivination":false,)"
              R"("PackIds":{"Past":"p1"},"LevelIds":{"Past":"l1","Present":null},"CompleteStates":{"Past":true},)"
              R"("ComplimentIndices":{"Past":3,"Present":9,"Future":14},"CurrentPage":1,"HasSeenADivination":false,)"
              R"("PreviousDailyLevels":["l1"],"PreviousPastLevels":["l1"],"SessionDay":"2026-03-04"},"LastVisitedLevelPerPack":[{"LevelId":"l1","PackId":"p1"}],)"
              R"("CurrentLevelInProgress":null,"LastVisitedCluster":"c1","HasSeenAtt":false,"HasSeenSecretLevelPopup":false,)"
              R"("ScoresHidden":true,"HasRatedGame":false,"LastRatePopupTime":"0001-01-01T00:00:00","SubmittedScores":[],"Xp":12,"SoundMuted":false,)"
              R"("MusicMuted":false,"SfxMuted":false,"NumResets":0,"SessionStartTime":"0001-01-01T00:00:00",)"
              R"("TotalPlayTime":"00:10:00.2500000"},"DateTime":"2026-03-04T00:00:00Z","GameVersion":null})");
}

TEST(SessionFormatTest, BothEncodingsReadTheGameRecordBackFieldForField)
{
    savetest::ScopedTimeZone tz("CET-1");
    const auto original = SmallSession();
    for (Encoding encoding : {Encoding::Json, Encoding::Bson}) {
        const std::string bytes = original.ToBytes(encoding);
        const auto read = SaveFile<VantorPlayerSession>::FromTree(Decode(bytes, encoding));
        ASSERT_TRUE(read->SessionData);
        EXPECT_EQ(*read->SessionData, *original.SessionData) << (encoding == Encoding::Bson ? "BSON" : "JSON");
        EXPECT_EQ(read->SessionData->DailyPuzzleState.SessionStartDate.Kind, DateTimeKind::Local);
        EXPECT_EQ(read->DateTime, original.DateTime);
    }
    // In BSON the local midnight is stored as its UTC instant, 2026-03-03T23:00Z.
    const std::string bson = original.ToBytes(Encoding::Bson);
    // A BSON date is the type byte 0x09, the name with its closing zero, then a little-endian
    // 64-bit count of milliseconds since 1970: 0x019CB5EE0180 is 1,772,578,800,000. The explicit
    // lengths 18 and 8 keep the zero bytes, at which a plain C string would end.
    const std::string element = std::string("\x09SessionStartDate\0", 18) + std::string("\x80\x01\xee\xb5\x9c\x01\x00\x00", 8);
    EXPECT_NE(bson.find(element), std::string::npos);
}

// The daily session's calendar day comes back the same in any zone; a file written before the day
// was stored reads its instant as the local day.
TEST(SessionFormatTest, TheDailySessionKeepsItsCalendarDayInAnotherZone)
{
    // Both encodings are written once under UTC, so in the loop below only the reader's zone
    // varies.
    std::string bytes[2];
    {
        savetest::ScopedTimeZone tz("UTC0");
        const auto file = SmallSession();
        bytes[0] = file.ToBytes(Encoding::Json);
        bytes[1] = file.ToBytes(Encoding::Bson);
    }
    // Midnight UTC on 4 March is still 19:00 on 3 March in EST5EDT, and already 13:00 on 4 March
    // under the New Zealand rule, where daylight time is in force. The instant alone would give
    // the wrong day west of UTC, so the stored day has to decide.
    for (const char* zone : {"JST-9", "EST5EDT", "NZST-12NZDT,M9.5.0,M4.1.0/3", "UTC0"}) {
        savetest::ScopedTimeZone tz(zone);
        for (int i = 0; i < 2; ++i) {
            const Encoding encoding = i == 0 ? Encoding::Json : Encoding::Bson;
            const auto read = SaveFile<VantorPlayerSession>::FromTree(Decode(bytes[i], encoding));
            const DateTime day = read->SessionData->DailyPuzzleState.SessionStartDate;
            EXPECT_EQ(day, *DateTime::FromParts(2026, 3, 4, 0, 0, 0, 0, DateTimeKind::Local)) << zone << " " << i;
        }
    }
    // Nine hours ahead of UTC, midnight UTC falls at 09:00 on 4 March. The expected value is still
    // local midnight, so the time of day is dropped.
    savetest::ScopedTimeZone tz("JST-9");
    struct Case {
        const char* state;
        int day; // of March 2026; 0: the zero date
    } cases[] = {
        {R"({"SessionStartDate":"2026-03-04T00:00:00+09:00"})", 4},             // written here before the day was kept
        {R"({"SessionStartDate":"2026-03-04T00:00:00Z"})", 4},                  // an instant read as the local day
        {R"({"SessionStartDate":"2026-03-04T00:00:00Z","SessionDay":"2026-03-05"})", 5},
        {R"({"SessionStartDate":"2026-03-04T00:00:00Z","SessionDay":"March"})", 4}, // unreadable: the instant
        {R"({"SessionDay":""})", 0},
    };
    for (const auto& c : cases) {
        const Json tree = DecodeJson(std::string(R"({"SessionData":{"DailyPuzzleState":)") + c.state + "}}");
        const DateTime day = SaveFile<VantorPlayerSession>::FromTree(tree)->SessionData->DailyPuzzleState.SessionStartDate;
        if (c.day == 0) EXPECT_EQ(day.Ticks, 0) << c.state;
        else EXPECT_EQ(day, *DateTime::FromParts(2026, 3, c.day, 0, 0, 0, 0, DateTimeKind::Local)) << c.state;
    }
}

TEST(SessionFormatTest, UnknownDailyTypesAreSkippedAndNumbersAccepted)
{
    // The key 2 is taken as the number of Future. Someday matches no type and is dropped without
    // failing the load, which leaves two entries.
    const Json tree = DecodeJson(R"({"SessionData":{"DailyPuzzleState":{"LevelIds":{"Past":"a","2":"b","Someday":"c"}}}})");
    const auto read = SaveFile<VantorPlayerSession>::FromTree(tree);
    const auto& ids = read->SessionData->DailyPuzzleState.LevelIds;
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids.at(DailyPuzzleType::Future), "b");
}

// Every member is read back, and every member written is one that reading uses: dropping any of
// them changes the record that comes back.
TEST(SessionFormatTest, AFullyPopulatedRecordRoundTripsAndEveryMemberIsRead)
{
    savetest::ScopedTimeZone tz("CET-1");
    auto file = SmallSession();
    // Refers to the record inside file, so the changes below are what ToBytes writes.
    auto& s = *file.SessionData;
    // These are the members SmallSession leaves at their defaults. A member equal to its default
    // would come back the same whether it was read or not, and the removal loop below could not
    // tell.
    s.OpenedPacks = {"p1", "p2"};
    s.DailyPuzzleState.HasRevealedDivination = true;
    s.DailyPuzzleState.HasSeenADivination = true;
    s.CurrentLevelInProgress = "l2";
    s.HasSeenAtt = s.HasSeenSecretLevelPopup = s.HasRatedGame = true;
    s.LastRatePopupTime = *DateTime::FromParts(2026, 5, 6, 7, 8, 9, 0, DateTimeKind::Utc);
    s.SoundMuted = s.MusicMuted = s.SfxMuted = true;
    s.NumResets = 2;
    s.SessionStartTime = *DateTime::FromParts(2026, 5, 6, 9, 0, 0, 0, DateTimeKind::Local);
    s.SubmittedScores = {{"l1", 2}};

    for (Encoding encoding : {Encoding::Json, Encoding::Bson}) {
        SCOPED_TRACE(encoding == Encoding::Bson ? "BSON" : "JSON");
        const Json tree = Decode(file.ToBytes(encoding), encoding);
        EXPECT_EQ(*SaveFile<VantorPlayerSession>::FromTree(tree)->SessionData, s);
        const Json& members = tree["SessionData"];
        for (auto it = members.begin(); it != members.end(); ++it) {
            // Erasing from a copy keeps the iterator over tree valid and leaves one member missing
            // at a time. DailyPuzzleState is a single member here and goes as a whole.
            Json without = tree;
            without["SessionData"].erase(it.key());
            EXPECT_NE(*SaveFile<VantorPlayerSession>::FromTree(without)->SessionData, s) << it.key() << " is not read";
        }
    }
}

} // namespace
