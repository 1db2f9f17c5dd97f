#pragma once
// The end of the campaign: a tunnel of every pack icon flown through, three texts, an eye that opens.
#include <functional>

#include <map>
#include <vector>

#include "engine/routine/routine.h"
#include "lib/ui/base_screen.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Label;
class Node;
} // namespace engine

namespace vantor::menu::end {

// The tunnel. Icons sit on rings along z in front of a virtual perspective camera; each frame they
// are projected onto the screen (size and place by their distance), so the menu camera stays as it is.
class AllLevelsCompleteView : public engine::Component {
public:
    engine::Node* Container = nullptr;
    std::vector<engine::Image*> Icons;
    std::map<engine::Image*, float> IconRadialFractions;
    std::map<engine::Image*, float> IconZ;
    float Rotation = 0;
    bool IsAnimating = false;
    int Stage = 0;
    float CameraYOffset = 0;
    float CameraZ = 0;
    float IconScale = 1.5f;
    float CameraFov = 100;
    float StartDistance = 200;
    float RingSeparation = 60;
    float RingRadius = 70;
    float SpiralAmount = 1;
    float IconRotationSpeed = 0.001f;
    float FadeDistanceLerp = 1;
    float CameraSpeedLerp = 2;
    float CameraFovLerp = 1;
    float TargetFadeDistance = 0, TargetCameraSpeed = 0, TargetCameraFov = 0;
    float CameraSpeed = 0, FadeDistance = 0;

    void Init();
    void Advance();
    void Finish();

protected:
    void Update() override;

private:
    void place(engine::Image* icon, float opacity);
};

class AllLevelsCompleteScreen : public spectrel::ui::BaseScreen {
public:
    // Wired by the menus: the closing question after the sequence.
    std::function<void()> DoneAction;

    void Init();
    void OnClickNext() { ButtonPressed = true; }
    spectrel::ui::ScreenMusic Music() const override { return score; }
    // Makes every widget below; none is ever missing afterwards.
    static AllLevelsCompleteScreen* Build(engine::Node* parent);

protected:
    void Update() override;

private:
    AllLevelsCompleteView* Animation = nullptr;
    engine::Button* NextButton = nullptr;
    engine::CanvasGroup* NextButtonFader = nullptr;
    engine::Label* Text = nullptr;
    engine::CanvasGroup* TextFader = nullptr;
    engine::CanvasGroup* CoverFader = nullptr;
    engine::CanvasGroup* WhiteFader = nullptr;
    engine::CanvasGroup* EyeFader = nullptr;
    engine::CanvasGroup* WokeUpTextFader = nullptr;
    bool ButtonPressed = false;
    engine::Image* Radial = nullptr;
    engine::Node* EyeOpen = nullptr;
    engine::Image* EyeClosed = nullptr;
    engine::Node* EyeBG = nullptr;
    engine::Image* EyeRing = nullptr;

    void reset();
    engine::Routine sequence();
    engine::Routine showText(const char* key);
    engine::RoutineHandle running;
    spectrel::ui::ScreenMusic score; // where the sequence's music stands
};

} // namespace vantor::menu::end
