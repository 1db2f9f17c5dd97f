#include "lib/save/save_notices.h"

#include <set>

namespace spectrel::save {

namespace {
struct State {
    std::deque<SaveNotice> queue;
    std::set<SaveNoticeKind> posted;    // shown or queued, and not cleared since
    std::set<std::string> failedFiles; // files whose last save failed
};
State& TheState()
{
    static State state;
    return state;
}
} // namespace

void SaveNotices::Post(SaveNoticeKind kind, const std::string& file)
{
    State& s = TheState();
    if (kind == SaveNoticeKind::SaveFailed) s.failedFiles.insert(file);
    const bool oncePerFault = kind == SaveNoticeKind::SaveFailed || kind == SaveNoticeKind::DataFolderReadOnly;
    if (oncePerFault) {
        // A read-only folder already says why saves fail.
        if (s.posted.count(kind) != 0 ||
            (kind == SaveNoticeKind::SaveFailed && s.posted.count(SaveNoticeKind::DataFolderReadOnly) != 0))
            return;
        s.posted.insert(kind);
    }
    s.queue.push_back({kind, file});
}

void SaveNotices::SaveSucceeded(const std::string& file)
{
    State& s = TheState();
    s.failedFiles.erase(file);
    s.posted.erase(SaveNoticeKind::DataFolderReadOnly);
    // Only when every file saves again is a new failure news.
    if (s.failedFiles.empty()) s.posted.erase(SaveNoticeKind::SaveFailed);
}

std::optional<SaveNotice> SaveNotices::Next()
{
    State& s = TheState();
    if (s.queue.empty()) return std::nullopt;
    SaveNotice notice = s.queue.front();
    s.queue.pop_front();
    return notice;
}

bool SaveNotices::Pending() { return !TheState().queue.empty(); }

void SaveNotices::Clear() { TheState() = State{}; }

} // namespace spectrel::save
