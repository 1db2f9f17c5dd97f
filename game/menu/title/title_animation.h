#pragma once
// The title page's backdrop: boards drawn as outlines that light up in a diagonal wave, one board per
// beat of the title music, following the music's playback time.
#include <map>
#include <memory>
#include <string>
#include <optional>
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

class TitleOutline;

class TitleAnimation : public engine::Component {
public:
    std::string AudioTriggerMarkup;
    std::vector<float> AudioTriggerTimes;
    int NextTrigger = 0; // -1 once every trigger of this pass of the music has fired
    std::vector<spectrel::game::Board*> Boards;
    int CurrentAnimationIndex = 0;
    float tileTweenInDuration = 2;
    float tileTweenOutDuration = 6.8f;
    float maxTileDelayOffset = 1.5f;
    float anticipation = -0.3f;

    void Init();
    // Reads the title's boards and beats from the content once per content manager; loading calls
    // it ahead of the title, every showing of the title after that builds without reading.
    static engine::Routine ReadAhead();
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

    // The animation on `root`: its boards fitted into `boardGuide`, the page's buttons and texts
    // under `pageContent`, faded in as the music starts.
    static TitleAnimation* Attach(engine::Node* root, engine::RectTransform* boardGuide, engine::CanvasGroup* pageContent);

protected:
    void Update() override;
    void OnDisable() override;

private:
    engine::RectTransform* BoardGuide = nullptr;
    engine::CanvasGroup* PageContent = nullptr;

    engine::Routine onLoaded(std::vector<spectrel::data::BoardDef> defs);
    engine::Routine fadeInUI();
    // Lights `board` in a wave; PaintWaves colours the lit boards' tiles for the time that passed.
    void StartWave(spectrel::game::Board* board);
    void PaintWaves();
    void ShowHeader(float fadeDuration);

    std::map<spectrel::game::Board*, TitleOutline*> outlines; // built on a board's first wave
    struct Wave {
        spectrel::game::Board* board;
        TitleOutline* outline;
        std::vector<float> delays; // each tile's, in the board's order
        float start;               // Time::time it began
        std::weak_ptr<void> alive; // the board's lifetime
    };
    std::vector<Wave> waves;
    // The lit boards' fades are slow: this many pictures a second show them as smoothly as the
    // display's rate would, at a fraction of the drawing.
    static constexpr float WavePictureRate = 20;
    bool following = false; // the music clock has been picked up
    float lastMusicTime = 0;
    bool playing = false;
    bool loaded = false;
};

} // namespace vantor::menu
