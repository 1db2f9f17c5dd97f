/*
 * Asks the save layer for notices and shows them one at a time. Update takes a new notice only
 * while shownFor is below zero, turns it into text through TextOf and KeyOf, then derives the
 * alpha from the time elapsed until the notice is over. The current text and the history live in
 * function-local statics rather than in the component, so Showing and Shown need no banner and
 * keep their contents when one is destroyed.
 */
#include "game/ui/save_notice_banner.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/node.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "lib/localisation/localisation_manager.h"
#include "lib/save/save_notices.h"
#include "lib/ui/ui_factory.h"

namespace vantor::ui {

using spectrel::save::SaveNoticeKind;
using spectrel::ui::ManagedColorKey;
using spectrel::ui::UiFactory;

namespace {
std::string& ShowingText()
{
    static std::string text;
    return text;
}

std::vector<std::string>& ShownTexts()
{
    static std::vector<std::string> texts;
    return texts;
}

const char* KeyOf(SaveNoticeKind kind)
{
    switch (kind) {
    case SaveNoticeKind::DataFolderReadOnly: return "notice_data_folder_read_only";
    case SaveNoticeKind::NoDataFolder: return "notice_no_data_folder";
    case SaveNoticeKind::SaveFailed: return "notice_save_failed";
    case SaveNoticeKind::DamagedFileKept: return "notice_save_damaged_kept";
    case SaveNoticeKind::BackupLoaded: return "notice_save_backup_loaded";
    }
    // A kind without a case above gives an empty key.
    return "";
}
} // namespace

SaveNoticeBanner* SaveNoticeBanner::Build(engine::Node* canvasRoot)
{
    engine::Node* root = UiFactory::Anchored("SaveNoticeBanner", canvasRoot, {0.5f, 1}, {1000, 220}, {0, -190}); // below the top buttons
    auto* banner = root->AddComponent<SaveNoticeBanner>();
    banner->Group = UiFactory::Group(root);
    banner->Group->alpha = 0;
    banner->Group->blocksRaycasts = false; // the player plays on under it
    banner->Group->interactable = false;
    UiFactory::AddImage(UiFactory::Stretch("Background", root), ManagedColorKey::Dim)->cornerRadius = UiFactory::CardCornerRadius;
    engine::Node* text = UiFactory::Stretch("Text", root);
    UiFactory::Rect(text)->sizeDelta = {-60, -30};
    banner->Text = UiFactory::AddLabel(text, ManagedColorKey::Fg, 38);
    banner->Text->enableAutoSizing = true;
    banner->Text->fontSizeMin = 20;
    banner->Text->fontSizeMax = 38;
    return banner;
}

std::string SaveNoticeBanner::TextOf(const spectrel::save::SaveNotice& notice)
{
    auto* localisation = spectrel::localisation::LocalisationManager::Instance();
    // Without a localisation manager the key itself is the text, so a notice still says something.
    std::string text = localisation ? localisation->GetValueByKey(KeyOf(notice.Kind)) : KeyOf(notice.Kind);
    const size_t at = text.find("{0}");
    // Only the first placeholder is filled; a text without one stays as it is.
    if (at != std::string::npos) text.replace(at, 3, notice.File);
    return text;
}

const std::string& SaveNoticeBanner::Showing() { return ShowingText(); }
const std::vector<std::string>& SaveNoticeBanner::Shown() { return ShownTexts(); }

void SaveNoticeBanner::Update()
{
    if (!Group || !Text) return;
    if (shownFor < 0) {
        auto next = spectrel::save::SaveNotices::Next();
        if (!next) return;
        Text->SetText(TextOf(*next));
        ShowingText() = Text->text;
        ShownTexts().push_back(Text->text);
        engine::Log::Info("SaveNoticeBanner: " + Text->text);
        node()->SetAsLastSibling(); // over whatever screen opened since
        shownFor = 0;
    }
    // Unscaled time keeps the notice moving while the game's time scale is zero.
    shownFor += engine::Time::unscaledDeltaTime;
    const float total = FadeSeconds * 2 + HoldSeconds;
    // The smaller of time since the start and time to the end sets the alpha. With a total of 6.6
    // s, 0.15 s gives 0.5, 3 s gives 10 clamped to 1, and 6.45 s gives 0.5 again.
    Group->alpha = std::clamp(std::min(shownFor, total - shownFor) / FadeSeconds, 0.0f, 1.0f);
    if (shownFor >= total) {
        // Below zero again, so the next Update may take another notice.
        shownFor = -1;
        Group->alpha = 0;
        ShowingText().clear();
    }
}

} // namespace vantor::ui
