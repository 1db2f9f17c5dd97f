#pragma once
// Tells the player, in their language, what the save layer could not do: a strip over the top of
// every screen that fades in, stays a few seconds and fades out, one notice after another.
#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace engine {
class CanvasGroup;
class Label;
class Node;
} // namespace engine

namespace spectrel::save {
struct SaveNotice;
}

namespace vantor::ui {

class SaveNoticeBanner : public engine::Component {
public:
    static constexpr float FadeSeconds = 0.3f;
    static constexpr float HoldSeconds = 6.0f;

    engine::CanvasGroup* Group = nullptr;
    engine::Label* Text = nullptr;

    // Builds the banner over everything under `canvasRoot`.
    static SaveNoticeBanner* Build(engine::Node* canvasRoot);
    // The localised text of a notice ("{0}" is the kept file's name).
    static std::string TextOf(const spectrel::save::SaveNotice& notice);
    // The notice on screen now, empty when none, and every notice shown in this run (the script
    // driver's dump reads them).
    static const std::string& Showing();
    static const std::vector<std::string>& Shown();

protected:
    void Update() override;

private:
    float shownFor = -1; // seconds the current notice has been up; below 0 when none is
};

} // namespace vantor::ui
