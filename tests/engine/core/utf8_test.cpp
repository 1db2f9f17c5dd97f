/*
 * Checks upper-casing of Latin, Cyrillic and Japanese text, and decoding to code points and back,
 * including how malformed bytes come through both.
 */
#include "engine/core/utf8.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Utf8Test, UpperCaseCoversTheGamesScripts)
{
    EXPECT_EQ(ToUpperUtf8("play again"), "PLAY AGAIN");
    EXPECT_EQ(ToUpperUtf8("réessayer à la fenêtre"), "RÉESSAYER À LA FENÊTRE");
    EXPECT_EQ(ToUpperUtf8("größe"), "GRÖßE"); // ß has no single upper-case letter
    EXPECT_EQ(ToUpperUtf8("ещё раз"), "ЕЩЁ РАЗ");
    EXPECT_EQ(ToUpperUtf8("もう一度 ok"), "もう一度 OK");
    // The literal is split after \xff because a following b would be read as another hex digit.
    EXPECT_EQ(ToUpperUtf8(std::string("a\xff" "b")), std::string("A\xff" "B")); // stray bytes kept
}

TEST(Utf8Test, DecodeAndEncodeRoundTripAndMarkBrokenBytes)
{
    const std::string text = "Vantor 色のパズル Ёж";
    EXPECT_EQ(EncodeUtf8(DecodeUtf8(text)), text);
    // The two bytes begin a three-byte character that is cut short, and each of them becomes a
    // U+FFFD of its own.
    EXPECT_EQ(DecodeUtf8(std::string("a\xe3\x81")), std::u32string({U'a', 0xFFFD, 0xFFFD}));
}
