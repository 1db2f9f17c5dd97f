#pragma once
// The privacy-consent request and what follows from its answer. The platform's consent service
// sits behind IConsentService; the desktop one answers from the settings store.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace spectrel::privacy {

// Status numbers as consent services report them.
enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
enum class PrivacyOptionsRequirementStatus { Unknown = 0, NotRequired = 1, Required = 2 };

struct ConsentRequestParameters {
    int DebugGeography = 0;
    std::vector<std::string> TestDeviceHashedIds;
    bool TagForUnderAgeOfConsent = false;
};

class IConsentService {
public:
    using Done = std::function<void(const std::string* error)>; // null: no error
    virtual ~IConsentService() = default;
    virtual void UpdateConsentInfo(const ConsentRequestParameters& parameters, Done done) = 0;
    virtual void LoadAndShowFormIfRequired(Done done) = 0;
    virtual bool IsConsentFormAvailable() = 0;
    virtual ConsentStatus CurrentConsentStatus() = 0;
    virtual PrivacyOptionsRequirementStatus PrivacyOptionsRequirement() = 0;
    virtual bool CanRequestAds() = 0;
    // Loads then shows the form; done gets the first error, or none.
    virtual void LoadForm(Done done) = 0;
    virtual void ShowForm(Done done) = 0;
};

// Desktop: no form exists. The settings store key "ConsentRegion" says whether this player is in a
// region where consent is required ("required", the default) or not ("not-required").
class DesktopConsentService : public IConsentService {
public:
    static constexpr const char* RegionKey = "ConsentRegion";
    void UpdateConsentInfo(const ConsentRequestParameters& parameters, Done done) override;
    void LoadAndShowFormIfRequired(Done done) override;
    bool IsConsentFormAvailable() override { return false; }
    ConsentStatus CurrentConsentStatus() override;
    PrivacyOptionsRequirementStatus PrivacyOptionsRequirement() override;
    bool CanRequestAds() override;
    void LoadForm(Done done) override;
    void ShowForm(Done done) override;

private:
    bool required() const;
    bool updated = false;
};

class ConsentManager {
public:
    static inline bool ready = false;
    static inline bool canRequestAds = false;
    static inline bool inEurope = false;

    // Analytics are allowed only outside the regulated region; there is no separate opt-in.
    static bool AnalyticsConsent() { return !inEurope; }
    static bool CanRequestAds() { return canRequestAds; }
    // onReady runs exactly once, on success and on failure.
    static void RequestConsent(int geography, const std::vector<std::string>& debugDeviceIds, bool tagForUnderAge,
                               std::function<void()> onReady);
    static bool ShouldShowConsentOption();

    // The service in use (the desktop one unless another was installed).
    static IConsentService& Service();
    static void SetService(std::shared_ptr<IConsentService> service);
    // Back to a fresh process's flags.
    static void Reset();
};

} // namespace spectrel::privacy
