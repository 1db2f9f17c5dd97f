#pragma once
// The usage events the game reports. This base records nothing; the analytics service derives from
// it and installs itself.
#include <string>

namespace spectrel::privacy {

class AnalyticsEventBase {
public:
    virtual ~AnalyticsEventBase() = default;
    // Starts recording in the background when useAnalytics; the silent recorder has nothing to start.
    virtual void Init(bool useAnalytics) { (void)useAnalytics; }
    virtual void LevelStart(const std::string&) {}
    virtual void LevelComplete(const std::string&) {}

    // The installed recorder, or a silent one.
    static AnalyticsEventBase& Instance()
    {
        static AnalyticsEventBase silent;
        return installed() ? *installed() : silent;
    }
    // Null goes back to the silent recorder.
    static void SetInstance(AnalyticsEventBase* recorder) { installed() = recorder; }

private:
    static AnalyticsEventBase*& installed()
    {
        static AnalyticsEventBase* recorder = nullptr;
        return recorder;
    }
};

} // namespace spectrel::privacy
