/*
 * Gates usage events on the game setting and the player's consent, then hands those that pass to
 * an analytics service. Init stores the setting and the consent it saw; until it has run, CanSend
 * refuses everything. Record asks CanSend, which compares the current consent with the stored one
 * and may stop or start the service, then records the event and flushes it at once. Without
 * another service, events become JSON lines, queued in memory and appended to a local file.
 */
#include "lib/privacy/analytics_event_base.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include <nlohmann/json.hpp>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "lib/privacy/consent_manager.h"

namespace spectrel::privacy {

using engine::Log;

AnalyticsEvent ScreenViewEvent(const std::string& screenName, const std::string& extraData)
{
    return {"ScreenViewEvent", "screenView", {{"screenName", screenName}, {"extraData", extraData}}};
}

AnalyticsEvent LevelStartEvent(const std::string& levelName) { return {"LevelStartEvent", "levelStart", {{"levelName", levelName}}}; }

AnalyticsEvent LevelCompleteEvent(const std::string& levelName)
{
    return {"LevelCompleteEvent", "levelComplete", {{"levelName", levelName}}};
}

std::string LocalFileAnalyticsService::FilePath()
{
    return engine::Platform::Combine(engine::Platform::PersistentDataPath(), FileName);
}

void LocalFileAnalyticsService::RecordEvent(const AnalyticsEvent& event)
{
    // Events arriving while collection is off are dropped, not queued for later.
    if (!collecting) return;
    nlohmann::ordered_json line;
    line["event"] = event.Name;
    // Parameters share one flat object with the name, as in
    // {"event":"levelStart","levelName":"A"}, so a parameter called "event" would replace the
    // name.
    for (const auto& [name, value] : event.Parameters) line[name] = value;
    pending.push_back(line.dump());
}

void LocalFileAnalyticsService::Flush()
{
    if (pending.empty()) return;
    std::string bytes;
    for (const std::string& line : pending) bytes += line + '\n';
    // Emptied before any file work, so a failed append loses these lines instead of repeating them
    // at the next flush, and the queue can't grow when there is no data folder.
    pending.clear();
    if (!engine::Platform::HasPersistentDataPath()) return; // nowhere to keep them
    // Opened the way the log is: never through a link.
    const int fd = engine::files::OpenForAppend(FilePath());
    if (fd < 0) throw std::runtime_error("cannot append to " + FilePath() + ": " + std::strerror(errno));
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    ::close(fd);
    // Catches both an error (-1) and a short write; the cast keeps the comparison signed.
    if (written != ssize_t(bytes.size())) throw std::runtime_error("cannot append to " + FilePath());
}

namespace {
// Returns the pointer by reference so that ResetShared can put a new recorder in its place.
AnalyticsEventBase*& Shared()
{
    static AnalyticsEventBase* shared = new AnalyticsEventBase();
    return shared;
}
} // namespace

AnalyticsEventBase& AnalyticsEventBase::Instance() { return installed() ? *installed() : *Shared(); }

void AnalyticsEventBase::SetService(std::shared_ptr<IAnalyticsService> service) { Shared()->analytics = std::move(service); }

// The service outlives the old recorder, but references obtained earlier from Instance() to that
// recorder dangle, and the new one needs Init again.
void AnalyticsEventBase::ResetShared()
{
    auto service = Shared()->analytics;
    delete Shared();
    Shared() = new AnalyticsEventBase();
    Shared()->analytics = std::move(service);
}

IAnalyticsService& AnalyticsEventBase::service()
{
    if (!analytics) analytics = std::make_shared<LocalFileAnalyticsService>();
    return *analytics;
}

void AnalyticsEventBase::Init(bool useAnalytics)
{
    useAnalyticsSetting = useAnalytics;
    // Stored before the early returns, so CanSend can later tell a newly granted consent from an
    // unchanged one.
    lastConsent = ConsentManager::AnalyticsConsent();
    if (!useAnalytics) {
        Log::Info("AnalyticsEventBase.disabled (UseAnalytics=false)");
        Enabled = false;
        return;
    }
    if (!lastConsent) {
        Log::Info("AnalyticsEventBase.waiting (consent not granted)");
        Enabled = false;
        return;
    }
    StartAnalytics();
}

// The desktop service starts at once; a platform whose start is slower finishes it here the same way.
void AnalyticsEventBase::StartAnalytics()
{
    // Makes repeated calls harmless, including one made by the service while it is starting.
    if (starting || initialized) return;
    starting = true;
    Log::Info("AnalyticsEventBase.init starting " + service().Name() + "...");
    try {
        if (!service().InitializeServices()) throw std::runtime_error("the services did not start");
        service().StartDataCollection();
        initialized = true;
        Enabled = true;
        Log::Info("AnalyticsEventBase.analytics enabled");
    } catch (const std::exception& e) {
        Log::Warning(std::string("AnalyticsEventBase.init failed: ") + e.what());
    }
    starting = false;
}

// More than a query: it updates the stored consent, and may stop collection or start the service.
bool AnalyticsEventBase::CanSend()
{
    if (!useAnalyticsSetting) {
        Log::Info("AnalyticsEventBase.skip (analytics disabled by settings)");
        return false;
    }
    const bool consent = ConsentManager::AnalyticsConsent();
    if (consent != lastConsent) {
        lastConsent = consent;
        if (!consent) {
            if (Enabled) {
                Log::Info("AnalyticsEventBase.consent revoked \xe2\x86\x92 stopping analytics");
                try {
                    // A failure to stop is swallowed so that Enabled still becomes false and
                    // events stay blocked.
                    service().StopDataCollection();
                } catch (const std::exception&) {
                }
                Enabled = false;
            }
            Log::Info("AnalyticsEventBase.skip (no consent)");
            return false;
        }
        if (!initialized && !starting) {
            Log::Info("AnalyticsEventBase.consent granted \xe2\x86\x92 starting analytics");
            // Started for the events after this one; this one still finds it not initialised.
            pendingStart = true;
        }
    } else if (!consent) {
        Log::Info("AnalyticsEventBase.skip (no consent)");
        return false;
    }
    // With consent granted after Init, the first event is refused here and triggers the start; if
    // that succeeds, the second event passes.
    if (!initialized) {
        Log::Info("AnalyticsEventBase.skip (not initialized yet)");
        startPending();
        return false;
    }
    if (!Enabled) {
        Log::Info("AnalyticsEventBase.skip (disabled)");
        return false;
    }
    return true;
}

void AnalyticsEventBase::startPending()
{
    if (!pendingStart) return;
    // Cleared first, so one grant leads to one attempt, even if the start fails.
    pendingStart = false;
    StartAnalytics();
}

void AnalyticsEventBase::Record(const AnalyticsEvent& event)
{
    if (!CanSend()) {
        Log::Info("AnalyticsEventBase.Record blocked (" + event.ClassName + ")");
        return;
    }
    // Service failures, such as a file that can't be opened, end in the log and don't reach the
    // game code reporting the event.
    try {
        service().RecordEvent(event);
        service().Flush();
        Log::Info("AnalyticsEventBase.Record sent (" + event.ClassName + ")");
    } catch (const std::exception& e) {
        Log::Warning("AnalyticsEventBase.Record failed (" + event.ClassName + "): " + e.what());
    }
}

} // namespace spectrel::privacy
