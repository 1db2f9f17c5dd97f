#pragma once
// The credits: one list (tools/content/texts/credits.json), checked and packed by the content build,
// shown by the options screen. Each section's heading is the text "credits_" + its id.
#include <optional>
#include <string>
#include <vector>

namespace vantor::data {

inline constexpr const char* CreditsEntry = "TextAsset/Credits.json";
// The sections in the order shown; the list must have every one, and no other.
inline constexpr const char* CreditsSectionIds[] = {"people", "libraries", "fonts", "tools"};

struct CreditsItem {
    std::string Name;
    std::string Detail; // the licence of what the game ships, what the others did
};

struct CreditsSection {
    std::string Id;
    std::vector<CreditsItem> Items;
};

// Null, with the fault in `error`, when the text is not such a list.
std::optional<std::vector<CreditsSection>> ParseCredits(const std::string& text, std::string* error = nullptr);

// A text entry of the shipped gamecontent archive; null (logged) when the archive or entry is missing.
std::optional<std::string> ReadGameContentText(const std::string& entry);

} // namespace vantor::data
