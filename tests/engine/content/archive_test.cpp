/*
 * Builds zip archives in memory with ArchiveWriter and checks that Archive gives back the same
 * names, bytes and order, and that damaged or unsafe input ends in a null pointer or an empty
 * optional plus a log line. Tests start from SampleArchive or from a small writer of their own;
 * some then alter the finished bytes before opening them, from memory or from a file in the
 * fixture's folder. The log capture is shared global state, so a test clears it just before the
 * call whose message it examines.
 */
#include "engine/content/archive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/content/archive_writer.h"
#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Many of these tests provoke errors on purpose. Echo is off to keep them out of the test
        // output, while capture holds them for the checks.
        Log::SetEchoToStderr(false);
        Log::SetCapture(true);
        Log::ClearCaptured();
        // The process id in the name keeps test processes that run side by side out of each
        // other's files.
        dir = fs::temp_directory_path() / ("vantor-archive-test-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        Log::SetCapture(false);
        Log::SetEchoToStderr(true);
        fs::remove_all(dir);
    }

    // The order of the entries is part of the sample: Cluster/Second.json comes before
    // Cluster/First.json, so a reader that sorted names would be noticed. notes.txt has the wrong
    // extension and old/Hex3.json lies a folder too deep, which the by-type listing must skip. The
    // PNG bytes include 0 and 255 to show that binary data survives.
    static Bytes SampleArchive()
    {
        ArchiveWriter w;
        w.AddText("BoardDef/Hex7.json", "{\"Name\":\"Hex7\"}");
        w.AddText("Cluster/Second.json", "{\"Id\":2}");
        w.AddText("BoardDef/Square4.json", "{\"Name\":\"Square4\"}");
        w.AddText("BoardDef/notes.txt", "not an asset");
        w.AddText("BoardDef/old/Hex3.json", "{}");
        w.Add("Atlas/Icons.png", Bytes{0x89, 'P', 'N', 'G', 0, 1, 2, 255});
        w.AddText("Cluster/First.json", "{\"Id\":1}");
        auto bytes = w.ToBytes();
        // An ASSERT cannot be used in a function that returns a value. On failure the empty result
        // makes OpenFromMemory return null, and the calling test stops there.
        EXPECT_TRUE(bytes.has_value());
        return bytes.value_or(Bytes{});
    }

    // Overwrites text inside a finished archive. The lengths must match because a zip stores
    // offsets and sizes that any shift would make wrong. An entry name stands in both the local
    // header and the central directory, so all matches are replaced, not just the first.
    static void Patch(Bytes& bytes, const std::string& from, const std::string& to)
    {
        ASSERT_EQ(from.size(), to.size());
        int replaced = 0;
        // The search resumes at the place just overwritten, not after it, so from and to must
        // differ or the loop would not end.
        for (auto it = bytes.begin(); (it = std::search(it, bytes.end(), from.begin(), from.end())) != bytes.end();) {
            std::copy(to.begin(), to.end(), it);
            ++replaced;
        }
        ASSERT_GT(replaced, 0);
    }

    fs::path dir;
};

TEST_F(ArchiveTest, ReadsEntriesAssetsAndTypesInArchiveOrder)
{
    auto archive = Archive::OpenFromMemory(SampleArchive());
    ASSERT_NE(archive, nullptr);

    EXPECT_TRUE(archive->Exists("Cluster/First.json"));
    EXPECT_FALSE(archive->Exists("Cluster/Third.json"));
    EXPECT_EQ(archive->ReadText("Cluster/Second.json").value_or(""), "{\"Id\":2}");
    EXPECT_EQ(archive->ReadBytes("Atlas/Icons.png").value_or(Bytes{}), (Bytes{0x89, 'P', 'N', 'G', 0, 1, 2, 255}));

    EXPECT_EQ(archive->List("BoardDef"), (std::vector<std::string>{"BoardDef/Hex7.json", "BoardDef/Square4.json",
                                                                   "BoardDef/notes.txt", "BoardDef/old/Hex3.json"}));
    EXPECT_EQ(archive->List("Board"), std::vector<std::string>{}); // a prefix of a folder name is not the folder

    auto asset = archive->LoadAsset("BoardDef", "Square4");
    ASSERT_TRUE(asset.has_value());
    EXPECT_EQ(std::string(asset->begin(), asset->end()), "{\"Name\":\"Square4\"}");
    EXPECT_TRUE(archive->LoadAsset("Atlas", "Icons", ".png").has_value());
    // Without an extension argument the lookup is for .json, which is how Square4 was found above;
    // Icons exists only as .png.
    EXPECT_FALSE(archive->LoadAsset("Atlas", "Icons").has_value());

    // Only direct children with the extension, in the order the archive holds them.
    auto clusters = archive->LoadAllOfType("Cluster");
    ASSERT_EQ(clusters.size(), 2u);
    EXPECT_EQ(clusters[0].Name, "Second");
    EXPECT_EQ(clusters[1].Name, "First");
    auto boards = archive->LoadAllOfType("BoardDef");
    // Two of the four entries below BoardDef remain: notes.txt drops out by extension and
    // old/Hex3.json by depth. Name comes without folder or extension.
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(boards[0].Name, "Hex7");
    EXPECT_EQ(boards[1].Name, "Square4");
    EXPECT_TRUE(archive->LoadAllOfType("Palette").empty());
}

TEST_F(ArchiveTest, WrittenFileOpensAndReplacesTheOldOne)
{
    std::string path = (dir / "gamecontent").string();
    ArchiveWriter first;
    first.AddText("A/x.json", "1");
    ASSERT_TRUE(first.Write(path));
    ArchiveWriter second;
    second.AddText("A/x.json", "2");
    second.AddText("A/x.json", "3"); // the later entry of a name wins
    ASSERT_TRUE(second.Write(path));
    // A finished write must leave no temporary file beside the target.
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    auto archive = Archive::Open(path);
    ASSERT_NE(archive, nullptr);
    // Two entries added under one name come out as a single entry, not as a duplicate.
    EXPECT_EQ(archive->Entries(), std::vector<std::string>{"A/x.json"});
    EXPECT_EQ(archive->ReadText("A/x.json").value_or(""), "3");

    // A writer with no entries still produces a file that opens. That differs from input of zero
    // bytes, which the next test expects to be refused.
    ArchiveWriter empty;
    ASSERT_TRUE(empty.Write((dir / "empty").string()));
    auto none = Archive::Open((dir / "empty").string());
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->Entries().empty());
}

TEST_F(ArchiveTest, UnreadableArchivesGiveNullAndOneLine)
{
    Bytes valid = SampleArchive();
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // A zip is read starting from the record at its end. Both cuts destroy that record: one loses
    // half of the file, the other just the last ten bytes, with the entry data still in place.
    std::vector<Case> cases = {
        {"empty", {}},
        {"garbage", Bytes(300, 0x5a)},
        {"truncated", Bytes(valid.begin(), valid.begin() + long(valid.size() / 2))},
        {"end record cut off", Bytes(valid.begin(), valid.end() - 10)},
    };
    for (const auto& c : cases) {
        Log::ClearCaptured();
        EXPECT_EQ(Archive::OpenFromMemory(c.bytes, c.what), nullptr) << c.what;
        // Exactly one line is expected, and it must carry the name given to OpenFromMemory so that
        // a reader of the log knows which archive failed.
        ASSERT_EQ(Log::Captured().size(), 1u) << c.what;
        EXPECT_NE(Log::Captured()[0].message.find(c.what), std::string::npos) << Log::Captured()[0].message;

        std::string path = (dir / "broken").string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                    std::streamsize(c.bytes.size()));
        EXPECT_EQ(Archive::Open(path), nullptr) << c.what;
    }
    Log::ClearCaptured();
    EXPECT_EQ(Archive::Open((dir / "missing").string()), nullptr);
    EXPECT_TRUE(Log::CapturedContains("missing"));
}

TEST_F(ArchiveTest, UnsafeNamesAreRefused)
{
    auto archive = Archive::OpenFromMemory(SampleArchive());
    ASSERT_NE(archive, nullptr);
    // The second name would resolve to an entry that exists and is refused all the same: names are
    // judged as written, not after resolving the dots.
    for (const char* name : {"../Cluster/First.json", "Cluster/../Cluster/First.json", "/Cluster/First.json",
                             "Cluster\\First.json", "C:/x.json", ""}) {
        Log::ClearCaptured();
        EXPECT_FALSE(archive->ReadBytes(name).has_value()) << name;
        EXPECT_FALSE(archive->Exists(name)) << name;
    }
    EXPECT_FALSE(archive->LoadAsset("..", "secret").has_value());
    EXPECT_TRUE(Archive::IsSafeEntryName("Cluster/a..b.json")); // dots inside a name are fine

    // An archive whose own entry names climb out is read without them.
    ArchiveWriter w;
    // The writer itself refuses names with "..", as checked below, so a harmless name of the same
    // seven characters is written first and patched afterwards. The checksum of an entry covers
    // its data and not its name, so the rest of the archive stays valid.
    w.AddText("aa/evil.json", "x");
    w.AddText("A/good.json", "y");
    Bytes bytes = w.ToBytes().value();
    Patch(bytes, "aa/evil", "../evil");
    Log::ClearCaptured();
    auto patched = Archive::OpenFromMemory(bytes);
    ASSERT_NE(patched, nullptr);
    EXPECT_EQ(patched->Entries(), std::vector<std::string>{"A/good.json"});
    EXPECT_TRUE(Log::CapturedContains("../evil"));

    ArchiveWriter refuses;
    refuses.AddText("../out.json", "x");
    EXPECT_FALSE(refuses.ToBytes().has_value());
    EXPECT_FALSE(refuses.Write((dir / "out").string()));
}

TEST_F(ArchiveTest, EntryClaimingMoreThan64MiBIsRefused)
{
    ArchiveWriter w;
    w.AddText("A/big.json", std::string(1000, 'a'));
    Bytes bytes = w.ToBytes().value();
    // Claim 2 GiB in both the local header and the central directory record.
    auto setSize = [&](uint32_t signature, size_t offset) {
        for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
            uint32_t v = 0;
            std::memcpy(&v, &bytes[i], 4);
            if (v == signature) {
                uint32_t huge = 0x7fffffff;
                std::memcpy(&bytes[i + offset], &huge, 4);
            }
        }
    };
    setSize(0x04034b50, 22);
    setSize(0x02014b50, 24);
    auto archive = Archive::OpenFromMemory(bytes);
    // The archive still opens with the false size in it; the refusal is expected when the entry is
    // read.
    ASSERT_NE(archive, nullptr);
    Log::ClearCaptured();
    EXPECT_FALSE(archive->ReadBytes("A/big.json").has_value());
    EXPECT_TRUE(Log::CapturedContains("larger than 64 MiB"));
}

TEST_F(ArchiveTest, CorruptedDataFailsTheReadNotTheProcess)
{
    ArchiveWriter w;
    std::string text;
    uint32_t state = 12345;
    // The seed is fixed and the unsigned arithmetic wraps in a defined way, so the text, and with
    // it the bytes flipped below, is the same on every run.
    for (int i = 0; i < 4000; ++i) text += char('a' + (state = state * 1103515245u + 12345u) % 26);
    w.AddText("A/text.json", text); // does not compress away, so the middle of the file is its data
    Bytes bytes = w.ToBytes().value();
    // Flip bytes in the middle of the compressed data: the inflate or the CRC check must catch it.
    for (size_t i = 1000; i < 1010; ++i) bytes[i] ^= 0xff;
    auto archive = Archive::OpenFromMemory(bytes);
    // The directory at the end of the file is untouched, so opening succeeds and the damage shows
    // up at the read.
    ASSERT_NE(archive, nullptr);
    Log::ClearCaptured();
    EXPECT_FALSE(archive->ReadText("A/text.json").has_value());
    EXPECT_TRUE(Log::CapturedContains("cannot read entry"));
}

} // namespace
} // namespace engine
