/*
 * Checks the credits text and turns it into sections, and reads text entries out of the shipped
 * content archive. Parsing stops at the first fault: the reason goes to the caller's string, if
 * one was given, and the result is an empty optional, so a caller gets either the whole list or
 * nothing.
 */
#include "game/data/credits.h"

#include <nlohmann/json.hpp>

#include <filesystem>

#include "engine/content/archive.h"
#include "engine/platform/platform.h"

namespace vantor::data {

namespace {

bool Fail(std::string* error, const std::string& why)
{
    if (error) *error = why;
    return false;
}

bool ReadItems(const nlohmann::json& list, const std::string& id, std::vector<CreditsItem>& items, std::string* error)
{
    if (!list.is_array() || list.empty()) return Fail(error, "section " + id + " is not a list of entries");
    for (const auto& entry : list) {
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() || entry["name"].get<std::string>().empty())
            return Fail(error, "an entry of " + id + " has no name");
        // What the game ships carries its licence; people and tools say what they did.
        const char* detail = id == "libraries" || id == "fonts" ? "licence" : "what";
        // The detail is required as strictly as the name: a font that has only a "what" fails for
        // want of a "licence".
        if (!entry.contains(detail) || !entry[detail].is_string() || entry[detail].get<std::string>().empty())
            return Fail(error, entry["name"].get<std::string>() + " in " + id + " has no " + detail);
        items.push_back({entry["name"].get<std::string>(), entry[detail].get<std::string>()});
    }
    return true;
}

} // namespace

std::optional<std::vector<CreditsSection>> ParseCredits(const std::string& text, std::string* error)
{
    // With exceptions switched off, malformed text comes back as a discarded value, which the next
    // check catches.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Fail(error, "the credits are not a JSON object");
        return std::nullopt;
    }
    std::vector<CreditsSection> sections;
    for (const char* id : CreditsSectionIds) {
        CreditsSection section{id, {}};
        if (!json.contains(id)) {
            Fail(error, std::string("the credits have no section ") + id);
            return std::nullopt;
        }
        if (!ReadItems(json[id], id, section.Items, error)) return std::nullopt;
        sections.push_back(std::move(section));
    }
    // Each listed id was found above, so a different size means an extra key: five keys against
    // four sections are refused.
    if (json.size() != sections.size()) {
        Fail(error, "the credits have a section the game does not show");
        return std::nullopt;
    }
    return sections;
}

std::optional<std::string> ReadGameContentText(const std::string& entry)
{
    std::string path = engine::Platform::Combine(engine::Platform::StreamingAssetsPath(), "gamecontent");
    std::error_code ignored;
    // The plain path wins over the zip when both exist. An error during the check counts as not
    // found, so it leads to the zip instead of throwing.
    if (!std::filesystem::exists(path, ignored)) path += ".zip";
    auto archive = engine::Archive::Open(path); // logs a missing or damaged archive
    return archive ? archive->ReadText(entry) : std::nullopt;
}

} // namespace vantor::data
