#pragma once
// A page read by scrolling: its title stays put at the top, the lines scroll inside a view that clips
// them (nothing scrolls over the title), and a back button waits below. The credits and the help page
// are two of them.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace engine {
class Button;
class CanvasGroup;
class Node;
class ScrollRect;
} // namespace engine

namespace vantor::menu::options {

struct ReadingLine {
    std::string Text;
    bool Heading = false;
};

class ReadingPage : public engine::Component {
public:
    static constexpr float Width = 900;

    engine::CanvasGroup* Group = nullptr;
    engine::ScrollRect* Scroll = nullptr;
    engine::Node* View = nullptr;     // the clipping window the lines scroll in
    engine::Node* Content = nullptr;  // the scrolled column
    engine::Node* Backdrop = nullptr; // decoration behind the lines, clipped with them
    engine::Button* LinkButton = nullptr; // under the lines; hidden until given an action

    // Builds the page hidden; `back` runs on its back button.
    static ReadingPage* Build(engine::Node* parent, const std::string& name, const std::string& titleKey, std::function<void()> back);
    // Replaces the lines; the column grows to hold them (the labels shrink their type to fit).
    void SetLines(const std::vector<ReadingLine>& lines);
    // Shows the link button with this caption key and action; an empty action hides it.
    void SetLink(const std::string& captionKey, std::function<void()> action);
    float ContentHeight() const { return contentHeight; }

private:
    float contentHeight = 0;
    std::function<void()> linkAction;
};

} // namespace vantor::menu::options
