#pragma once
// The usage events the game reports (screen visits, level starts, level completions), checked
// against the consent and the game settings before every one. The platform's analytics service sits
// behind IAnalyticsService; the desktop one appends JSON lines to a file in the data folder.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace spectrel::privacy {

struct AnalyticsEvent {
    std::string ClassName; // for the log
    std::string Name;      // the event name the service records
    std::vector<std::pair<std::string, std::string>> Parameters;
};

AnalyticsEvent ScreenViewEvent(const std::string& screenName, const std::string& extraData);
AnalyticsEvent LevelStartEvent(const std::string& levelName);
AnalyticsEvent LevelCompleteEvent(const std::string& levelName);

class IAnalyticsService {
public:
    virtual ~IAnalyticsService() = default;
    virtual std::string Name() const = 0;
    // False when the services cannot start.
    virtual bool InitializeServices() = 0;
    virtual void StartDataCollection() = 0;
    virtual void StopDataCollection() = 0;
    virtual void RecordEvent(const AnalyticsEvent& event) = 0;
    virtual void Flush() = 0;
};

// Nothing leaves the machine: recorded events go to "analytics.jsonl" in the data folder, one JSON
// object a line, written at every flush.
class LocalFileAnalyticsService : public IAnalyticsService {
public:
    static constexpr const char* FileName = "analytics.jsonl";
    std::string Name() const override { return "LocalFileAnalyticsService"; }
    bool InitializeServices() override { return true; }
    void StartDataCollection() override { collecting = true; }
    void StopDataCollection() override { collecting = false; }
    void RecordEvent(const AnalyticsEvent& event) override;
    void Flush() override;
    static std::string FilePath();

private:
    bool collecting = false;
    std::vector<std::string> pending;
};

class AnalyticsEventBase {
public:
    virtual ~AnalyticsEventBase() = default;

    bool Enabled = false;

    // Starts analytics when the setting and the consent allow it.
    virtual void Init(bool useAnalytics);
    virtual void ScreenVisit(const std::string& screenName, const std::string& extraData)
    {
        Record(ScreenViewEvent(screenName, extraData));
    }
    virtual void LevelStart(const std::string& levelName) { Record(LevelStartEvent(levelName)); }
    virtual void LevelComplete(const std::string& levelName) { Record(LevelCompleteEvent(levelName)); }

    // Dropped (and logged) unless CanSend.
    void Record(const AnalyticsEvent& event);
    bool CanSend();
    void StartAnalytics();
    bool IsInitialized() const { return initialized; }

    // The installed recorder, or the process-wide one.
    static AnalyticsEventBase& Instance();
    // Null goes back to the process-wide recorder.
    static void SetInstance(AnalyticsEventBase* recorder) { installed() = recorder; }
    // The service of the process-wide recorder (the local file unless another was installed).
    static void SetService(std::shared_ptr<IAnalyticsService> service);
    // A fresh process-wide recorder (tests).
    static void ResetShared();

private:
    IAnalyticsService& service();
    void startPending();
    static AnalyticsEventBase*& installed()
    {
        static AnalyticsEventBase* recorder = nullptr;
        return recorder;
    }

    bool initialized = false;
    bool starting = false;
    bool useAnalyticsSetting = false;
    bool lastConsent = false;
    bool pendingStart = false; // consent just granted: start once this event has been refused
    std::shared_ptr<IAnalyticsService> analytics;
};

} // namespace spectrel::privacy
