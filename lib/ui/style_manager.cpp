/*
 * Paints marked elements from a table of named colours. Each ManagedColor joins a shared list when
 * constructed and leaves it when destroyed, which lets StyleManager::Apply reach them without
 * searching the scene. Changing ColorIndex or a Key repaints nothing here; an Apply has to follow.
 */
#include "lib/ui/style_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/node.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/selectable.h"

namespace spectrel::ui {

using engine::Color;

namespace {
// Created on first use, so it exists before the first marker registers, however early that is. The
// pointers are not owned.
std::vector<ManagedColor*>& Registry()
{
    static std::vector<ManagedColor*> all;
    return all;
}
} // namespace

namespace {
// An override of 0 counts: Dim looked up with 0 keeps 8, 9, 12 but turns fully transparent, while
// the default of -1 leaves its alpha at 200 of 255. The cyan for a missing key ignores the
// override.
Color Lookup(const std::vector<ManagedColorSetting>& table, ManagedColorKey key, float overrideAlpha)
{
    for (const ManagedColorSetting& setting : table) {
        if (setting.ColorKey != key) continue;
        Color c = setting.Color;
        if (overrideAlpha > -1) c.a = overrideAlpha;
        return c;
    }
    return Color(0, 1, 1, 1);
}
} // namespace

Color StyleManager::GetColor(ManagedColorKey key, float overrideAlpha) const
{
    return Lookup(ColorIndex, key, overrideAlpha);
}

void StyleManager::Apply()
{
    // Copy: applying a colour never creates or destroys markers, but stay safe if it ever does.
    std::vector<ManagedColor*> all = ManagedColor::All();
    for (ManagedColor* marker : all) marker->Apply(*this);
}

std::vector<ManagedColorSetting> StyleManager::DefaultColorIndex()
{
    return {
        {ManagedColorKey::Bg, Color::FromBytes(22, 24, 31)},
        {ManagedColorKey::Fg, Color::FromBytes(236, 233, 226)},
        {ManagedColorKey::Hilite, Color::FromBytes(110, 201, 189)},
        {ManagedColorKey::Heart, Color::FromBytes(240, 122, 104)},
        {ManagedColorKey::Deco, Color::FromBytes(70, 76, 92)},
        // Pointer states replace a button's fill; mid greys keep light and dark captions readable.
        {ManagedColorKey::BtnPressed, Color::FromBytes(92, 99, 112)},
        {ManagedColorKey::BtnDisabled, Color::FromBytes(70, 74, 84, 128)},
        {ManagedColorKey::BtnOver, Color::FromBytes(122, 131, 146)},
        {ManagedColorKey::Invisible, Color(1, 1, 1, 0)},
        {ManagedColorKey::Dim, Color::FromBytes(8, 9, 12, 200)},
        {ManagedColorKey::InvisibleBlack, Color(0, 0, 0, 0)},
        {ManagedColorKey::Muted, Color::FromBytes(150, 156, 170)},
    };
}

// Once a StyleManager exists its table alone decides: a key missing there gives cyan, not the
// default theme's colour.
Color StyleManager::ThemeColor(ManagedColorKey key, float overrideAlpha)
{
    if (StyleManager* style = Instance()) return style->GetColor(key, overrideAlpha);
    return Lookup(DefaultColorIndex(), key, overrideAlpha);
}

ManagedColor::ManagedColor() { Registry().push_back(this); }

// A copy does not run the default constructor, so it must register itself; otherwise
// StyleManager::Apply would pass over clones.
ManagedColor::ManagedColor(const ManagedColor& other) : CloneableComponent<ManagedColor>(other), Key(other.Key)
{
    Registry().push_back(this);
}

// Without this, the next StyleManager::Apply would call through a dangling pointer. Removal keeps
// the others in creation order.
ManagedColor::~ManagedColor()
{
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<ManagedColor*>& ManagedColor::All() { return Registry(); }

void ManagedColor::Apply()
{
    StyleManager* master = StyleManager::Instance();
    if (master == nullptr) {
        engine::Log::Warning("ManagedColor.Apply: no StyleManager in the scene");
        return;
    }
    Apply(*master);
}

void ManagedColor::Apply(const StyleManager& master)
{
    engine::Node* n = node();
    if (n == nullptr) return;
    const Color c = master.GetColor(Key);

    engine::Selectable* control = n->GetComponent<engine::Selectable>();
    // Done before a caption can swap in its parent's control, so this touches only a control on
    // the marker's own node.
    if (control) control->navigationEnabled = false;
    if (auto* camera = n->GetComponent<engine::Camera>()) camera->backgroundColor = c;
    if (auto* label = n->GetComponent<engine::Label>()) {
        // A button's caption colours the button it sits on.
        if (n->parent())
            if (auto* parentControl = n->parent()->GetComponent<engine::Selectable>()) control = parentControl;
        label->color = c;
    }
    if (auto* image = n->GetComponent<engine::Image>()) image->color = c;
    if (auto* raw = n->GetComponent<engine::RawImage>()) raw->color = c;
    if (auto* sprite = n->GetComponent<engine::SpriteRenderer>()) sprite->color = c;

    // For a caption, `control` is now the parent button, whose normal colour becomes the
    // caption's. If both carry markers, the one applied last sets it, which under
    // StyleManager::Apply is the one created later.
    if (control && control->transition == engine::Transition::ColorTint) {
        // Must follow the image colouring above: where that image is the target graphic, it ends
        // up white and the key's colour is held in the control's block instead.
        if (control->targetGraphic) control->targetGraphic->color = Color::white();
        engine::ColorBlock block;
        block.normalColor = c;
        block.highlightedColor = master.GetColor(ManagedColorKey::BtnOver);
        block.pressedColor = master.GetColor(ManagedColorKey::BtnPressed);
        block.selectedColor = Color(0, 0, 0, 0);
        block.disabledColor = master.GetColor(ManagedColorKey::BtnDisabled);
        block.colorMultiplier = 1;
        block.fadeDuration = 0.1f;
        control->colors = block;
    }
}

} // namespace spectrel::ui
