#pragma once
// Reads the text sources of every language (tools/content/texts) and checks that they are complete.
//
//   <CountryCode>.json  one flat object per language: key -> text, in the order the game's sets keep.
//   themes.json         {"packThemes": [{"title": {<code>: text, ...}, "body": {...}}, ...],
//                        "clusterFlavours": [{<code>: text, ...}, ...]}
//
// Typical use by the generator:
//   std::string error;
//   auto sources = vantor::content::LoadTextSources(VANTOR_TEXTS_DIR, &error);
//   if (!sources) fail(error);
//   for (auto& problem : vantor::content::CheckTextSources(*sources)) fail(problem);
//   // pack i gets sources->PackThemes[i] under its TitleKey/BodyKey, cluster i gets ClusterFlavours[i]
//   // under "cluster_flavor_" + its id, via AddKey; then for every code:
//   spectrel::localisation::LocalisedText set = vantor::content::BuildLocalisedText(*sources, code);
//   // written as "LocalisedText/<code>.json" with nlohmann::ordered_json(set).dump()
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/localisation/country_code.h"
#include "lib/localisation/localised_text.h"

namespace vantor::content {

using spectrel::localisation::CountryCode;
using LanguageTexts = std::map<CountryCode, std::string>; // one text in every language

struct PackTheme {
    LanguageTexts Title; // a short evocative title
    LanguageTexts Body;  // one or two calm sentences
};

struct TextSources {
    // Per language, key -> text in file order.
    std::map<CountryCode, std::vector<std::pair<std::string, std::string>>> Texts;
    std::vector<PackTheme> PackThemes;
    std::vector<LanguageTexts> ClusterFlavours;
};

// Reads every <CountryCode>.json and themes.json in `folder`. None, with the reason in `error`,
// when a file is missing or unreadable or a value is not text.
std::optional<TextSources> LoadTextSources(const std::string& folder, std::string* error = nullptr);

// Every problem found: a key missing (or empty) in some language, a key twice in one file, a theme or
// flavour text missing a language. Empty when the sources are complete.
std::vector<std::string> CheckTextSources(const TextSources& sources);

// Adds (or replaces) one key in every language, e.g. a pack's title from its theme.
void AddKey(TextSources& sources, const std::string& key, const LanguageTexts& texts);

// The text set of one language: its keys in file order, Language = the code's name, Type = the key's
// prefix before the first '_' (its authoring category).
spectrel::localisation::LocalisedText BuildLocalisedText(const TextSources& sources, CountryCode code);

// Every character a font must have to draw the texts of every language: each text as written and in
// upper case (buttons and titles show them so), the printable ASCII range (numbers, counts, times and
// names the game writes beside its texts) and the few symbols the code draws itself. Sorted, once each.
std::u32string FontCharacters(const TextSources& sources);

} // namespace vantor::content
