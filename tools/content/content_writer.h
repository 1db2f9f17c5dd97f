#pragma once
// Turns the generated campaign, pictures and texts into the content archives.
#include <cstdint>
#include <string>
#include <vector>

namespace vantor::content {

struct GeneratorOptions {
    std::string OutFolder;     // receives gamecontent.zip and localisation.zip
    uint64_t Seed = 20261223;
    std::string TextsFolder;   // the text sources of every language
    std::string ContactSheet;  // optional PNG with one board of every tiling family
    std::string FontText;      // optional UTF-8 file of every character the texts need (FontCharacters)
};

struct GeneratorReport {
    std::vector<std::string> Problems; // anything that makes the content unfit to ship
    std::string Summary;               // totals and archive sizes, one fact per line
};

// Generates, checks and writes everything; nothing is written when a check fails.
GeneratorReport GenerateContent(const GeneratorOptions& options);

// The title music's beat grid: 80 beats per minute in 4/4 (a bar is 3 s), a 96 s loop, and a
// title board on the first beat of every second bar from 6 s to 90 s.
constexpr double TitleMusicTempo = 80.0;
// The trigger markup of the title music: one "Beat:MM:SS.sss" line per trigger.
std::string TitleTriggerMarkup();

// Archive and asset names inside "gamecontent".
inline constexpr const char* TitleAnimationAssetName = "TitleAnimation";
inline constexpr const char* TitleTriggersEntry = "TextAsset/TitleMusicTriggers.txt";
inline constexpr const char* AverageScoresEntry = "TextAsset/AverageScores.json";

} // namespace vantor::content
