// The interface's typeface draws every text of the Latin and Cyrillic text sets, as written and in
// upper case (buttons and titles show them so): no text falls back to another font mid-screen.
// CJK sets keep a font of their own; the web page's copy of it, cut down to the characters of the
// texts, draws every text of those sets.
#include <gtest/gtest.h>

#include <SDL2/SDL_ttf.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/archive.h"
#include "engine/core/utf8.h"
#include "engine/ui/font_library.h"
#include "game/application/product_name.h"

namespace {

std::vector<std::string> TextsOf(const std::string& set)
{
    std::ifstream in(std::string(VANTOR_TEXTS_DIR) + "/" + set + ".json");
    std::vector<std::string> texts;
    if (!in) return texts;
    const nlohmann::json all = nlohmann::json::parse(in);
    for (const auto& value : all)
        if (value.is_string()) texts.push_back(value.get<std::string>());
    return texts;
}

bool IsTypeface(const std::string& path) { return path.find(vantor::application::InterfaceTypeface) != std::string::npos; }

class TypefaceCoverageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::FontLibrary::SetPreferredFamily(vantor::application::InterfaceTypeface);
        if (!IsTypeface(engine::FontLibrary::FontPathFor("Vantor", false)))
            GTEST_SKIP() << "the typeface is not installed here (scripts/setup.sh installs fonts-manrope)";
    }
    void TearDown() override { engine::FontLibrary::SetPreferredFamily(""); }
};

// Characters of the texts the typeface has no glyph for, checked glyph by glyph in the regular and the
// bold file (the font choice itself is cached per Unicode block, so it cannot be asked text by text).
std::string MissingGlyphs(const std::vector<std::string>& texts)
{
    std::string missing;
    for (bool bold : {false, true}) {
        TTF_Font* font = engine::FontLibrary::FontFor("Vantor", 24, bold);
        if (!font) return "no font";
        for (const std::string& text : texts)
            for (char32_t c : engine::DecodeUtf8(text + engine::ToUpperUtf8(text)))
                if (c > 0x20 && c != 0xA0 && !TTF_GlyphIsProvided32(font, uint32_t(c)) &&
                    missing.find(engine::EncodeUtf8(std::u32string(1, c))) == std::string::npos)
                    missing += engine::EncodeUtf8(std::u32string(1, c));
    }
    return missing;
}

TEST_F(TypefaceCoverageTest, EveryLatinAndCyrillicTextIsDrawnInTheTypeface)
{
    for (const char* set : {"enUK", "deDE", "esMX", "frFR", "itIT", "ptBR", "ruRU"}) {
        const auto texts = TextsOf(set);
        ASSERT_GT(texts.size(), 100u) << set << " was not read";
        EXPECT_EQ(MissingGlyphs(texts), "") << set;
    }
    // The check sees a gap: the heart the map draws is not in the typeface (DejaVu Sans draws it).
    EXPECT_EQ(MissingGlyphs({"\u2665"}), "\u2665");
}

TEST_F(TypefaceCoverageTest, CjkTextsKeepAFontThatHasTheirCharacters)
{
    for (const char* set : {"jaJP", "koKR", "zhCN", "zhHK"}) {
        const auto texts = TextsOf(set);
        ASSERT_FALSE(texts.empty()) << set;
        const std::string path = engine::FontLibrary::FontPathFor(texts.front(), false);
        EXPECT_FALSE(path.empty()) << set;
        EXPECT_FALSE(IsTypeface(path)) << set << " would draw empty boxes in " << path;
    }
}

// The cut font the content build made, with every text of the CJK sets as the game ships them
// (localisation.zip: pack titles and cluster texts included) and the digits it writes beside them.
class CutCjkFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(cutFont))
            GTEST_SKIP() << cutFont << " was not made (the content build needs pyftsubset: scripts/setup.sh installs fonttools)";
    }
    void TearDown() override
    {
        engine::FontLibrary::SetOverride("");
        engine::FontLibrary::CloseAll();
    }

    // The characters of the texts the font at `path` has no glyph for, each once.
    static std::string Missing(const std::string& path, const std::vector<std::string>& texts)
    {
        engine::FontLibrary::CloseAll();
        engine::FontLibrary::SetOverride(path);
        TTF_Font* font = engine::FontLibrary::FontFor("", 24, false);
        if (!font) return "no font at " + path;
        std::u32string missing;
        for (const std::string& text : texts)
            for (char32_t c : engine::DecodeUtf8(text + engine::ToUpperUtf8(text)))
                if (c > 0x20 && !TTF_GlyphIsProvided32(font, uint32_t(c)) && missing.find(c) == std::u32string::npos)
                    missing += c;
        return engine::EncodeUtf8(missing);
    }

    static std::vector<std::string> ShippedTexts(const std::string& set)
    {
        std::vector<std::string> texts;
        auto archive = engine::Archive::Open(std::string(VANTOR_BIN_DIR) + "/StreamingAssets/localisation.zip");
        if (!archive) return texts;
        const auto json = nlohmann::json::parse(archive->ReadText("LocalisedText/" + set + ".json").value_or("{}"));
        for (const auto& item : json.value("StringValues", nlohmann::json::array())) texts.push_back(item.value("Value", ""));
        return texts;
    }

    const std::string cutFont = std::string(VANTOR_BIN_DIR) + "/StreamingAssets/" + VANTOR_CUT_CJK_FONT;
};

TEST_F(CutCjkFontTest, DrawsEveryTextOfTheCjkSets)
{
    for (const char* set : {"jaJP", "koKR", "zhCN", "zhHK"}) {
        auto texts = ShippedTexts(set);
        ASSERT_GT(texts.size(), 100u) << set << " was not read from localisation.zip";
        texts.push_back("0123456789 / : % + - \u2013");
        EXPECT_EQ(Missing(cutFont, texts), "") << set;
    }
}

TEST_F(CutCjkFontTest, LacksWhatNoTextUses)
{
    // A character none of the texts has: the whole collection draws it, the cut copy not, and the
    // check says so.
    const std::vector<std::string> rare = {"\u9F98"};
    ASSERT_EQ(Missing(VANTOR_FONT_CJK, rare), "");
    EXPECT_EQ(Missing(cutFont, rare), "\u9F98");
}

} // namespace
