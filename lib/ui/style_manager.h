#pragma once
// The interface's named colours: one table per theme, applied to every element marked with a key.
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/singleton_component.h"

namespace spectrel::ui {

enum class ManagedColorKey {
    Bg = 0,
    Fg = 1,
    Hilite = 2,
    Heart = 3,
    Deco = 4,
    BtnPressed = 5,
    BtnDisabled = 6,
    BtnOver = 7,
    Invisible = 8,
    Dim = 9,
    InvisibleBlack = 10,
    Muted = 11, // secondary text: quieter than Fg, still readable on Bg
};

// The type scale: every text's size, in canvas units (the canvas is 1920 units high), by its role.
// A text that may shrink to fit keeps at least Shrink of its size, so no caption ends up at half
// its neighbours'; a longer one wraps instead.
namespace Type {
constexpr float Hero = 150;       // the game's name, the counts of a solve
constexpr float Display = 110;    // a screen's one big word
constexpr float Title = 90;       // screen titles
constexpr float Heading = 72;     // a pack's name, counters
constexpr float Subheading = 56;  // popup titles, a page's title
constexpr float Body = 48;        // rows, compliments, instructions
constexpr float Label = 40;       // button captions, the names of counts
constexpr float Caption = 34;     // secondary lines: notes, the version, a pack's progress
constexpr float Shrink = 0.75f;
} // namespace Type

struct ManagedColorSetting {
    ManagedColorKey ColorKey = ManagedColorKey::Bg;
    engine::Color Color;
};

class StyleManager : public engine::SingletonComponent<StyleManager> {
public:
    std::vector<ManagedColorSetting> ColorIndex;

    // The first setting's colour for the key, its alpha replaced when overrideAlpha > -1;
    // opaque cyan when the table lacks the key, so a missing entry shows at a glance.
    engine::Color GetColor(ManagedColorKey key, float overrideAlpha = -1) const;
    // Colours every ManagedColor in existence, inactive ones and templates included.
    void Apply();

    // The game's calm theme: a deep plain background, light text, one teal accent and a warm heart.
    static std::vector<ManagedColorSetting> DefaultColorIndex();
    // The scene's colour for the key, or the default theme's when no StyleManager exists yet
    // (the loading screen comes before the menus).
    static engine::Color ThemeColor(ManagedColorKey key, float overrideAlpha = -1);
};

// Marks an element as taking the style colour of Key.
class ManagedColor : public engine::CloneableComponent<ManagedColor> {
public:
    ManagedColorKey Key = ManagedColorKey::Fg;

    ManagedColor();
    ManagedColor(const ManagedColor& other);
    ~ManagedColor() override;

    // With the scene's StyleManager; nothing happens without one.
    void Apply();
    void Apply(const StyleManager& master);

    // Every ManagedColor that exists, in creation order.
    static const std::vector<ManagedColor*>& All();
};

} // namespace spectrel::ui
