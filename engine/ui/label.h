#pragma once
// Interface text drawn with SDL_ttf. The font is chosen by fontconfig for the characters of the
// text, so Latin, Cyrillic, Japanese, Korean and Chinese all render. The rendered text is cached
// until the text, size or wrapping width change; colour and alpha are applied when drawing.
// Without any usable font the label logs one line and draws nothing.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/graphic.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Texture;

// The UTF-8 text's lines, broken to fit maxWidth pixels in font f (0: only at line breaks).
std::vector<std::string> WrapLines(TTF_Font* f, const std::string& text, int maxWidth);

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

class Label : public Graphic {
public:
    Label() { raycastTarget = false; }
    Label(const Label& o);

    std::string text;              // UTF-8
    float fontSize = 36;           // canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool enableAutoSizing = false; // picks the largest size in [fontSizeMin, fontSizeMax] that fits the rect
    float fontSizeMin = 10;
    float fontSizeMax = 72;
    bool upperCase = false;        // shows the text in upper case (the text itself is kept)
    bool enableWordWrapping = true;
    bool bold = false;

    void SetText(const std::string& value)
    {
        if (text == value) return;
        text = value;
        Node::MarkChanged();
    }
    // The text as shown (upper-cased when asked).
    std::string DisplayText() const;
    // Font size in canvas units after auto-sizing, as last drawn (fontSize before the first draw).
    float ResolvedFontSize() const { return resolvedSize > 0 ? resolvedSize : fontSize; }
    // Size in canvas units of the text on one line at fontSize (no wrapping); (0, 0) without a font.
    Vector2 GetPreferredSize() const;

    void SubmitUI(RenderBatch& batch, float groupAlpha) override;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Label>(*this); }

    // Where the text last showed: its drawn extent in window pixels (origin top-left), the pixel size,
    // the colour as drawn (group alpha included), whether the window's edge cuts some of it off, and
    // the scene pass it was submitted in (Renderer::ScenePass: equal to the latest while it shows).
    struct Shown {
        Rect window;
        int pixelSize = 0;
        Color color;
        bool clipped = false;
        uint64_t pass = 0;
    };
    const Shown& LastShown() const { return shown; }

    // Number of times the text was rasterised (tests check the cache).
    int RenderCount() const { return renderCount; }

    // Overrides font lookup (tests: a missing font path). Empty restores fontconfig.
    static void SetFontOverride(const std::string& path);

private:
    // Rasterises for `unitsToPx` target pixels per canvas unit into a rect of `rectSize` units.
    void Rebuild(float unitsToPx, Vector2 rectSize);
    void RecordShown(const RenderBatch& batch, Color c, Rect local);
    std::shared_ptr<Texture> cached;
    // What the cached texture was made from. The pixel size is a whole number, so a label whose
    // scale is animated (a pulsing button) is redrawn only when the size crosses a whole pixel.
    std::string cachedText;
    int cachedPx = -1;
    Vector2 cachedRect{-1, -1};
    bool cachedBold = false, cachedAuto = false, cachedWrap = false;
    float cachedMin = 0, cachedMax = 0;
    int cachedFonts = 0; // FontLibrary::Generation() of the cached picture
    float rasterScale = 1; // texture pixels per canvas unit
    float resolvedSize = 0;
    int renderCount = 0;
    Shown shown;
};

} // namespace engine
