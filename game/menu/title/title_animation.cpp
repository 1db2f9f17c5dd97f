#include "game/menu/title/title_animation.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "engine/content/archive.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/node.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "game/menu/menu_widgets.h"
#include "game/menu/title/title_outline.h"
#include "game/menu/title/title_screen.h"
#include "lib/application/content_assets.h"
#include "lib/application/content_manager.h"
#include "lib/audio/audio_manager.h"
#include "lib/data/board_def_asset.h"
#include "lib/game/board.h"
#include "lib/game/board_factory.h"
#include "lib/game/board_tile.h"
#include "lib/game/game_manager.h"
#include "lib/ui/menu_header.h"
#include "lib/ui/screen_manager.h"
#include "lib/ui/style_manager.h"

namespace spectrel::application {
template <>
const AssetType& AssetTypeOf<vantor::menu::TitleAnimationDef>()
{
    static const AssetType type =
        JsonAssetType("TitleAnimationDef", [](const nlohmann::ordered_json& json, const std::string& name) -> AnyAsset {
            auto def = std::make_shared<vantor::menu::TitleAnimationDef>();
            if (!json.contains("TitleAnimationBoardDefs") || !json["TitleAnimationBoardDefs"].is_array()) return def;
            int i = 0;
            for (const auto& board : json["TitleAnimationBoardDefs"])
                if (auto read = spectrel::data::BoardDefAsset::Read(board.dump(), name + "_" + std::to_string(i++)))
                    def->TitleAnimationBoardDefs.push_back(std::move(*read));
            return def;
        });
    return type;
}
} // namespace spectrel::application

namespace vantor::menu {

using engine::Log;
using spectrel::game::Board;
using spectrel::game::BoardTile;

namespace {

constexpr const char* TriggerMarkupEntry = "TextAsset/TitleMusicTriggers.txt";

// The markup ships beside the title boards in "gamecontent".
std::string ReadTriggerMarkup()
{
    std::string path = engine::Platform::Combine(engine::Platform::StreamingAssetsPath(), "gamecontent");
    auto archive = engine::Archive::Open(path + ".zip");
    if (!archive) archive = engine::Archive::Open(path);
    auto text = archive ? archive->ReadText(TriggerMarkupEntry) : std::nullopt;
    return text ? *text : std::string();
}

bool ParseDecimal(const std::string& text, float& out)
{
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || end == text.c_str() || *end != '\0' || errno != 0) return false;
    out = float(v);
    return true;
}

// What the title reads from the content (opening the archive and parsing its boards costs over
// 15 ms), read once for each content manager: during loading, so the title's first frames only build.
struct TitleContent {
    std::weak_ptr<void> source; // the content manager it was read through
    std::string markup;
    std::optional<std::vector<spectrel::data::BoardDef>> defs;
};

TitleContent& ReadContent()
{
    static TitleContent content;
    return content;
}

bool ReadThrough(const std::weak_ptr<void>& source)
{
    const std::weak_ptr<void>& read = ReadContent().source;
    return !read.expired() && !read.owner_before(source) && !source.owner_before(read);
}

float MusicTime()
{
    auto* audio = spectrel::audio::AudioManager::Instance();
    return audio ? audio->CurrentMusicTime() : 0;
}

// Another screen over the title (the options and what opens from them) hides its boards.
bool TitleCovered()
{
    auto* screens = spectrel::ui::ScreenManager::Instance();
    if (!screens) return false;
    const std::vector<spectrel::ui::BaseScreen*> showing = screens->ShowingTopmostFirst();
    return !showing.empty() && !dynamic_cast<TitleScreen*>(showing.front());
}

} // namespace

std::vector<float> TitleAnimation::ParseMarkup(const std::string& markup)
{
    std::vector<float> times;
    std::istringstream in(markup);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, ':');) fields.push_back(field);
        float minutes = 0, seconds = 0;
        if (fields.size() < 3 || !ParseDecimal(fields[1], minutes) || !ParseDecimal(fields[2], seconds)) {
            Log::Warning("TitleAnimation: trigger line " + std::to_string(number) + " is not Label:MM:SS, skipped");
            continue;
        }
        times.push_back(minutes * 60 + seconds);
    }
    return times;
}

std::vector<float> TitleAnimation::WaveDelays(const std::vector<float>& keys, float maxDelay)
{
    float smallest = 100000, largest = -100000;
    for (float k : keys) {
        smallest = std::min(smallest, k);
        largest = std::max(largest, k);
    }
    std::vector<float> delays;
    delays.reserve(keys.size());
    const float spread = largest - smallest;
    for (float k : keys) delays.push_back(spread > 1e-6f ? maxDelay * (k - smallest) / spread : 0);
    return delays;
}

TitleAnimation* TitleAnimation::Attach(engine::Node* root, engine::RectTransform* boardGuide, engine::CanvasGroup* pageContent)
{
    auto* animation = root->AddComponent<TitleAnimation>();
    animation->BoardGuide = boardGuide;
    animation->PageContent = pageContent;
    return animation;
}

void TitleAnimation::ImportMarkup() { AudioTriggerTimes = ParseMarkup(AudioTriggerMarkup); }

void TitleAnimation::Init()
{
    outlines.clear();
    waves.clear();
    NextTrigger = 0;
    CurrentAnimationIndex = 0;
    Boards.clear();
    playing = false;
    following = false;
    loaded = false;
    PageContent->alpha = 0;
}

engine::Routine TitleAnimation::ReadAhead()
{
    auto* content = spectrel::application::ContentManager::Instance();
    if (!content || ReadThrough(content->Lifetime())) co_return;
    TitleContent read;
    read.source = content->Lifetime();
    read.markup = ReadTriggerMarkup();
    std::vector<std::shared_ptr<TitleAnimationDef>> defs;
    co_await content->LoadAllAssets<TitleAnimationDef>(
        "gamecontent",
        [&defs](std::vector<std::shared_ptr<TitleAnimationDef>> loaded) -> engine::Routine {
            defs = std::move(loaded);
            co_return;
        },
        false, false);
    if (!defs.empty() && defs.front()) read.defs = defs.front()->TitleAnimationBoardDefs;
    ReadContent() = std::move(read);
}

engine::Routine TitleAnimation::DoLoadAnimation()
{
    co_await ReadAhead(); // nothing to do once loading has read it
    const TitleContent& read = ReadContent();
    if (AudioTriggerTimes.empty()) {
        if (AudioTriggerMarkup.empty()) AudioTriggerMarkup = read.markup;
        ImportMarkup();
    }
    // No title asset: the page shows without boards rather than waiting for them.
    if (!read.defs) {
        Log::Warning("TitleAnimation: no title animation in the content");
        loaded = true;
        co_return;
    }
    co_await onLoaded(*read.defs);
}

engine::Routine TitleAnimation::onLoaded(std::vector<spectrel::data::BoardDef> defs)
{
    Boards.clear();
    outlines.clear();
    waves.clear();
    auto* factory = spectrel::game::BoardFactory::Instance();
    auto* manager = spectrel::game::GameManager::Instance();
    engine::Node* container = manager ? manager->BoardContainer : nullptr;
    for (const auto& def : defs) {
        if (!factory || !container) break;
        engine::Node* parent = engine::Node::Create(def.Name + "_Parent");
        parent->SetParent(container, false);
        Board* board = factory->Create(&def, parent, nullptr);
        if (!board) {
            engine::Node::Destroy(parent);
            continue;
        }
        board->ParentContainer = parent;
        board->SetPositionAndScale(board->FitInsideRect(BoardWorldRectOf(BoardGuide), false));
        board->ShowPins(false, 0);
        board->node()->SetActive(false);
        Boards.push_back(board);
        co_await engine::Wait::EndOfFrame();
    }
    loaded = true;
}

void TitleAnimation::ShowHeader(float fadeDuration)
{
    if (auto* screens = spectrel::ui::ScreenManager::Instance(); screens && screens->MenuHeader)
        screens->MenuHeader->Show(false, false, false, fadeDuration);
}

void TitleAnimation::Play(bool showUiImmediately)
{
    CurrentAnimationIndex = Boards.empty() ? 0 : engine::Random::Range(0, int(Boards.size()));
    if (showUiImmediately) {
        PageContent->Fade(1, 0.5f);
        ShowHeader(0.5f);
    } else {
        StartRoutine(fadeInUI());
    }
    following = false;
    playing = true;
}

engine::Routine TitleAnimation::fadeInUI()
{
    co_await engine::Wait::Seconds(3);
    ShowHeader(3);
    PageContent->Fade(1, 3).SetEase(engine::Ease::InSine);
}

void TitleAnimation::Update()
{
    // Boards nobody sees are not lit: their pictures would keep a still window stepping. The music
    // is picked up again when the title shows (uncovering it is a tap, which wakes the window).
    if (playing && TitleCovered()) {
        for (const Wave& wave : waves)
            if (!wave.alive.expired()) wave.board->node()->SetActive(false);
        waves.clear();
        following = false;
        return;
    }
    PaintWaves();
    if (!playing || AudioTriggerTimes.empty()) return;
    const float time = MusicTime();
    if (!following) {
        // Music already past its last trigger waits for the loop rather than firing every beat at once.
        following = true;
        lastMusicTime = time;
        NextTrigger = -1;
        for (size_t i = 0; i < AudioTriggerTimes.size(); ++i)
            if (AudioTriggerTimes[i] > time) {
                NextTrigger = int(i);
                break;
            }
    }
    // The music has looped when its time goes back. (Below the first trigger is not enough: with the
    // anticipation the first trigger fires before its time, and would fire again every frame.)
    const bool looped = time < lastMusicTime;
    lastMusicTime = time;
    if (NextTrigger == -1 && looped) NextTrigger = 0;
    else if (NextTrigger != -1 && time > AudioTriggerTimes[size_t(NextTrigger)] + anticipation) {
        TriggerNextAnimation();
        ++NextTrigger;
        if (NextTrigger >= int(AudioTriggerTimes.size())) NextTrigger = -1;
    }
    // A still window sleeps between pictures: it wakes for the next beat, and now and then to see
    // the music loop.
    if (NextTrigger == -1) engine::Time::WakeIn(0.25f);
    else engine::Time::WakeIn(std::max(AudioTriggerTimes[size_t(NextTrigger)] + anticipation - time, 0.0f) + 0.001f);
}

void TitleAnimation::TriggerNextAnimation()
{
    Log::Info("Title.TriggerNext");
    if (Boards.empty()) return;
    StartWave(Boards[size_t(CurrentAnimationIndex) % Boards.size()]);
    CurrentAnimationIndex = (CurrentAnimationIndex + 1) % int(Boards.size());
}

void TitleAnimation::StartWave(Board* board)
{
    if (!board) return;
    board->node()->SetActive(true);
    board->SetOutlineWidthInWorldUnits(2);
    std::vector<float> keys;
    for (BoardTile* tile : board->BoardTiles()) {
        tile->ShowFill(false);
        tile->ShowOutline(false); // the board's one outline mesh draws them all
        tile->ShowPin(false, 0);
        keys.push_back(tile->CurrentPositionOnBoard.x - tile->CurrentPositionOnBoard.y);
    }
    TitleOutline*& outline = outlines[board];
    if (!outline) outline = TitleOutline::Build(*board, 2);
    if (!outline) return;
    // A board lit again before its last wave ended starts over.
    std::erase_if(waves, [board](const Wave& w) { return w.board == board; });
    waves.push_back({board, outline, WaveDelays(keys, maxTileDelayOffset), engine::Time::time, board->Lifetime()});
    PaintWaves();
}

void TitleAnimation::PaintWaves()
{
    if (waves.empty()) return;
    const engine::Color fg = spectrel::ui::StyleManager::ThemeColor(spectrel::ui::ManagedColorKey::Fg);
    const float in = tileTweenInDuration, out = tileTweenOutDuration;
    const float length = maxTileDelayOffset + in + out;
    // Pictures on one clock for every lit board, so two waves change the picture at the same moments.
    const float now = std::floor(engine::Time::time * WavePictureRate) / WavePictureRate;
    for (auto wave = waves.begin(); wave != waves.end();) {
        // The board may be gone (the title was shown afresh and the cache emptied).
        if (wave->alive.expired()) {
            wave = waves.erase(wave);
            continue;
        }
        const float elapsed = now - wave->start;
        if (elapsed >= length) {
            wave->board->node()->SetActive(false);
            wave = waves.erase(wave);
            continue;
        }
        const float t = std::max(elapsed, 0.0f);
        // Every tile fades in over `in` after its delay, then out over `out`.
        for (int i = 0; i < wave->outline->TileCount() && i < int(wave->delays.size()); ++i) {
            const float local = t - wave->delays[size_t(i)];
            float shown = 0;
            if (local >= 0 && local < in) shown = engine::Evaluate(engine::Ease::InSine, local / in);
            else if (local >= in && local < in + out) shown = 1 - engine::Evaluate(engine::Ease::InSine, (local - in) / out);
            engine::Color c = fg;
            c.a = fg.a * shown;
            if (!(wave->outline->TileColor(i) == c)) wave->outline->SetTileColor(i, c);
        }
        ++wave;
    }
    // The picture changes WavePictureRate times a second whatever else keeps the frames going.
    if (!waves.empty()) engine::Time::WakeIn(now + 1 / WavePictureRate - engine::Time::time);
}

void TitleAnimation::OnDisable()
{
    // Only the title's own containers: the board cache's boards share the container.
    for (Board* board : Boards)
        if (board && board->ParentContainer) engine::Node::Destroy(board->ParentContainer);
    Boards.clear();
    outlines.clear();
    waves.clear();
    playing = false;
}

} // namespace vantor::menu
