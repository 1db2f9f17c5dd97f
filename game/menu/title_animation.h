#pragma once
// The title page's backdrop: boards drawn as outlines that light up in a diagonal wave, one board per
// beat of the title music, following the music's playback time.
#include <string>
#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "lib/data/board_def.h"

namespace engine {
class CanvasGroup;
class Node;
class RectTransform;
} // namespace engine

namespace spectrel::game {
class Board;
}

namespace vantor::menu {

// The content asset listing the title boards.
struct TitleAnimationDef {
    std::vector<spectrel::data::BoardDef> TitleAnimationBoardDefs;
};

class TitleAnimation : public engine::Component {
public:
    engine::RectTransform* BoardGuide = nullptr; // the boards are fitted into it
    engine::Node* TilePrototype = nullptr;       // none: the shared tile template
    std::string AudioTriggerMarkup;
    std::vector<float> AudioTriggerTimes;
    int NextTrigger = 0; // -1 once every trigger of this pass of the music has fired
    std::vector<spectrel::game::Board*> Boards;
    int CurrentAnimationIndex = 0;
    engine::CanvasGroup* PageContent = nullptr;
    float tileTweenInDuration = 2;
    float tileTweenOutDuration = 6.8f;
    float maxTileDelayOffset = 1.5f;
    float anticipation = -0.3f;

    void Init();
    engine::Routine DoLoadAnimation();
    void Play(bool showUiImmediately);
    void TriggerNextAnimation();
    // Parses AudioTriggerMarkup into AudioTriggerTimes.
    void ImportMarkup();
    bool IsPlaying() const { return playing; }
    bool IsLoaded() const { return loaded; }

    // "Label:MM:SS.sss" lines to seconds in line order. Lines with fewer than three fields or with
    // numbers that do not parse are skipped (with a warning), so one bad line costs one beat.
    static std::vector<float> ParseMarkup(const std::string& markup);
    // Every tile's delay in the wave from the top-left (smallest x - y) to the bottom-right. All tiles
    // on one diagonal (no spread) start together, at 0.
    static std::vector<float> WaveDelays(const std::vector<float>& keys, float maxDelay);

protected:
    void Update() override;
    void OnDisable() override;

private:
    engine::Routine onLoaded(std::vector<spectrel::data::BoardDef> defs);
    engine::Routine fadeInUI();
    engine::Routine doAnimateBoard(spectrel::game::Board* board);
    void ShowHeader(float fadeDuration);

    bool following = false; // the music clock has been picked up
    float lastMusicTime = 0;
    bool playing = false;
    bool loaded = false;
};

} // namespace vantor::menu
