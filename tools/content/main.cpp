// vantor-content: generates the content archives "gamecontent.zip", "localisation.zip" and "audio.zip".
//   vantor-content --out DIR [--seed N] [--texts DIR] [--audio-cache DIR] [--contact-sheet FILE.png] [--font-text FILE]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tools/content/audio_archive.h"
#include "tools/content/content_writer.h"

namespace {

void Usage() {
    std::puts("usage: vantor-content --out DIR [--seed N] [--texts DIR] [--audio-cache DIR] [--contact-sheet FILE.png] [--font-text FILE]\n"
              "  --out DIR            folder that receives gamecontent.zip, localisation.zip and audio.zip\n"
              "  --seed N             campaign seed (the build uses a fixed one)\n"
              "  --texts DIR          text sources (default: the source tree's tools/content/texts)\n"
              "  --audio-cache DIR    reuse the audio archives made before for the same sound code and seed\n"
              "  --contact-sheet FILE also write a PNG with one board of every tiling family\n"
              "  --font-text FILE     also write every character the texts need, once each (UTF-8), for cutting fonts");
}

namespace fs = std::filesystem;

// Copies through a temporary name, so a reader never sees half a file.
bool CopyWhole(const fs::path& from, const fs::path& to) {
    // The error_code forms report failure through the return value instead of throwing, so a
    // failed copy is just a miss to MakeAudio.
    std::error_code ec;
    // The temporary file lies beside the target, so the rename stays in one folder and needs no
    // second copy. It runs only after the copy has succeeded.
    const fs::path temporary = to.string() + ".tmp";
    fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(temporary, to, ec);
    return !ec;
}

// The audio archives from the cache when it holds this key's; otherwise made and then kept there
// (the synthesis and encoding are most of the generator's time, and every build tree would pay).
vantor::content::AudioArchiveReport MakeAudio(const std::string& outFolder, const std::string& cacheFolder, uint64_t seed) {
    using namespace vantor::content;
    const std::string markup = TitleTriggerMarkup();
    const fs::path out(outFolder);
    // WriteAudioArchive is given the path of the first name only; the other two are looked for in
    // the same folder when the cache is filled.
    const std::string names[3] = {"audio.zip", WebAudioArchiveName, WebMusicArchiveName};
    if (cacheFolder.empty()) return WriteAudioArchive((out / names[0]).string(), seed, markup);
    const std::string key = AudioArchiveKey(seed, markup);
    const fs::path cache(cacheFolder);
    // The key becomes part of the file name: "audio.zip" is kept as "audio-" plus the key plus
    // ".zip", so a changed seed or markup that changes the key finds nothing.
    auto cached = [&](const std::string& name) { return cache / (fs::path(name).stem().string() + "-" + key + ".zip"); };
    // All three must exist before any is copied. If a copy then fails, this counts as a miss and
    // the archives are made anew.
    const bool hit = std::all_of(std::begin(names), std::end(names), [&](const std::string& name) { return fs::exists(cached(name)); }) &&
                     std::all_of(std::begin(names), std::end(names), [&](const std::string& name) { return CopyWhole(cached(name), out / name); });
    if (hit) {
        AudioArchiveReport report;
        report.Summary = "vantor-content: audio.zip, " + std::string(WebAudioArchiveName) + " and " + WebMusicArchiveName +
                         " from the cache (" + key + ")\n";
        return report;
    }
    AudioArchiveReport report = WriteAudioArchive((out / names[0]).string(), seed, markup);
    // Leaves before the cache is touched, so a run with problems neither replaces the kept
    // archives nor gets reused.
    if (!report.Problems.empty()) return report;
    std::error_code ec;
    fs::create_directories(cache, ec);
    // Removes every .zip in the folder, whatever its name, so the cache folder must hold nothing
    // else of value. It has to run before the copies below, which it would otherwise delete. If
    // the folder cannot be opened, the iterator is at its end and the loop does nothing.
    for (const fs::directory_entry& old : fs::directory_iterator(cache, ec)) // one key is kept
        if (old.path().extension() == ".zip") fs::remove(old.path(), ec);
    for (const std::string& name : names) CopyWhole(out / name, cached(name)); // a cache that cannot be written only costs time
    return report;
}

} // namespace

// Exits with 0 on success or after help, 1 when the content or the sound reports a problem, and 2
// for bad arguments.
int main(int argc, char** argv) {
    vantor::content::GeneratorOptions options;
    // Set before the arguments are read, so --texts can replace it.
    options.TextsFolder = VANTOR_TEXTS_DIR;
    std::string audioCache;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last without its value matches no branch that needs one and ends up as
        // "unknown or incomplete".
        const bool hasValue = i + 1 < argc;
        if (arg == "--out" && hasValue) options.OutFolder = argv[++i];
        else if (arg == "--seed" && hasValue) options.Seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--texts" && hasValue) options.TextsFolder = argv[++i];
        else if (arg == "--contact-sheet" && hasValue) options.ContactSheet = argv[++i];
        else if (arg == "--audio-cache" && hasValue) audioCache = argv[++i];
        else if (arg == "--font-text" && hasValue) options.FontText = argv[++i];
        else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "vantor-content: unknown or incomplete option \"%s\"\n", arg.c_str());
            Usage();
            return 2;
        }
    }
    // Checked after the loop because options may come in any order.
    if (options.OutFolder.empty()) {
        std::fprintf(stderr, "vantor-content: --out is required\n");
        Usage();
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    // The sound is synthesised on other threads while the boards are built.
    std::error_code made;
    // Made before the thread starts, since both sides put their archives there.
    std::filesystem::create_directories(options.OutFolder, made);
    vantor::content::AudioArchiveReport audio;
    // The thread writes `audio` and reads `options` and `audioCache` by reference. Until the join,
    // `audio` must not be touched here and the other two must not change.
    std::thread audioThread([&] {
        audio = MakeAudio(options.OutFolder, audioCache, options.Seed);
    });
    vantor::content::GeneratorReport report = vantor::content::GenerateContent(options);
    // Only after this may the two reports be merged. The join also keeps the time below honest, as
    // it then covers the slower of the two sides.
    audioThread.join();
    report.Problems.insert(report.Problems.end(), audio.Problems.begin(), audio.Problems.end());
    report.Summary += audio.Summary;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const std::string& problem : report.Problems) std::fprintf(stderr, "vantor-content: error: %s\n", problem.c_str());
    // A problem from either side withholds the summary and fails the run, after all problems have
    // been printed.
    if (!report.Problems.empty()) return 1;
    std::printf("%s", report.Summary.c_str());
    std::printf("vantor-content: generated in %.2f s\n", seconds);
    return 0;
}
