// vantor-content: generates the content archives "gamecontent.zip", "localisation.zip" and "audio.zip".
//   vantor-content --out DIR [--seed N] [--texts DIR] [--contact-sheet FILE.png]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tools/content/audio_archive.h"
#include "tools/content/content_writer.h"

namespace {

void Usage() {
    std::puts("usage: vantor-content --out DIR [--seed N] [--texts DIR] [--contact-sheet FILE.png]\n"
              "  --out DIR            folder that receives gamecontent.zip, localisation.zip and audio.zip\n"
              "  --seed N             campaign seed (the build uses a fixed one)\n"
              "  --texts DIR          text sources (default: the source tree's tools/content/texts)\n"
              "  --contact-sheet FILE also write a PNG with one board of every tiling family");
}

} // namespace

int main(int argc, char** argv) {
    vantor::content::GeneratorOptions options;
    // Set before the options are read, so --texts replaces it and a run without that option keeps
    // this folder.
    options.TextsFolder = VANTOR_TEXTS_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that takes a value matches only when another argument follows it. With "--out"
        // as the last argument, i + 1 equals argc, so it falls through to the error branch and the
        // program exits with 2.
        const bool hasValue = i + 1 < argc;
        if (arg == "--out" && hasValue) options.OutFolder = argv[++i];
        else if (arg == "--seed" && hasValue) options.Seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--texts" && hasValue) options.TextsFolder = argv[++i];
        else if (arg == "--contact-sheet" && hasValue) options.ContactSheet = argv[++i];
        else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "vantor-content: unknown or incomplete option \"%s\"\n", arg.c_str());
            Usage();
            return 2;
        }
    }
    if (options.OutFolder.empty()) {
        std::fprintf(stderr, "vantor-content: --out is required\n");
        Usage();
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    // The sound is synthesised on other threads while the boards are built.
    std::error_code made;
    // The folder has to be there before the audio thread starts, because that thread writes
    // audio.zip into it. This overload reports a filesystem error through the error_code instead
    // of throwing.
    std::filesystem::create_directories(options.OutFolder, made);
    vantor::content::AudioArchiveReport audio;
    // The lambda captures by reference, so options and audio must outlive the thread, and options
    // must not be changed before the join.
    std::thread audioThread([&] {
        audio = vantor::content::WriteAudioArchive((std::filesystem::path(options.OutFolder) / "audio.zip").string(),
                                                   options.Seed, vantor::content::TitleTriggerMarkup());
    });
    vantor::content::GeneratorReport report = vantor::content::GenerateContent(options);
    // The thread owns audio until this join; reading its problems or summary earlier would be a
    // data race.
    audioThread.join();
    report.Problems.insert(report.Problems.end(), audio.Problems.begin(), audio.Problems.end());
    report.Summary += audio.Summary;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const std::string& problem : report.Problems) std::fprintf(stderr, "vantor-content: error: %s\n", problem.c_str());
    // One problem from either generator is enough for exit code 1, and the summary is then not
    // printed. Exit code 2 is kept for bad command lines.
    if (!report.Problems.empty()) return 1;
    std::printf("%s", report.Summary.c_str());
    std::printf("vantor-content: generated in %.2f s\n", seconds);
    return 0;
}
