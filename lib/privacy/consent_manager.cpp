/*
 * Runs the consent flow against a replaceable service and keeps the outcome in static flags.
 * RequestConsent chains two callbacks, the information update and then the form, and the second
 * one reads the results from the service. Failures caught on the way also set ready and call
 * onReady, so a caller waiting for the answer can go on. The desktop service, used unless another
 * is installed, has no form and answers from a saved region value.
 */
#include "lib/privacy/consent_manager.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/platform/player_prefs.h"

namespace spectrel::privacy {

using engine::Log;

namespace {
std::shared_ptr<IConsentService>& Installed()
{
    static std::shared_ptr<IConsentService> service;
    return service;
}
const char* Bool(bool value) { return value ? "True" : "False"; }
} // namespace

bool DesktopConsentService::required() const
{
    // Anything other than exactly "not-required" counts as required, including a value that was
    // never saved.
    return engine::PlayerPrefs::GetString(RegionKey, "required") != "not-required";
}

// Calls done before returning, so with this service the whole request finishes inside the
// RequestConsent call.
void DesktopConsentService::UpdateConsentInfo(const ConsentRequestParameters&, Done done)
{
    updated = true;
    done(nullptr);
}

void DesktopConsentService::LoadAndShowFormIfRequired(Done done)
{
    // No form on the desktop: a required region stays without consent.
    done(nullptr);
}

ConsentStatus DesktopConsentService::CurrentConsentStatus()
{
    // Until UpdateConsentInfo has run the answer is Unknown, and CanRequestAds is false whatever
    // the region.
    if (!updated) return ConsentStatus::Unknown;
    return required() ? ConsentStatus::Required : ConsentStatus::NotRequired;
}

PrivacyOptionsRequirementStatus DesktopConsentService::PrivacyOptionsRequirement()
{
    if (!updated) return PrivacyOptionsRequirementStatus::Unknown;
    return required() ? PrivacyOptionsRequirementStatus::Required : PrivacyOptionsRequirementStatus::NotRequired;
}

bool DesktopConsentService::CanRequestAds() { return updated && !required(); }

void DesktopConsentService::LoadForm(Done done)
{
    // The callback gets a pointer to this local string, so it has to copy the text if it needs it
    // later.
    const std::string error = "no consent form on this platform";
    done(&error);
}

void DesktopConsentService::ShowForm(Done done)
{
    const std::string error = "no consent form on this platform";
    done(&error);
}

IConsentService& ConsentManager::Service()
{
    if (!Installed()) Installed() = std::make_shared<DesktopConsentService>();
    return *Installed();
}

// Null makes the next Service() call create the desktop service again.
void ConsentManager::SetService(std::shared_ptr<IConsentService> service) { Installed() = std::move(service); }

void ConsentManager::Reset()
{
    // Only the flags are cleared; the installed service keeps its own state.
    ready = canRequestAds = inEurope = false;
}

void ConsentManager::RequestConsent(int geography, const std::vector<std::string>& debugDeviceIds, bool tagForUnderAge,
                                    std::function<void()> onReady)
{
    Log::Info("ConsentManager.RequestConsent");
    // Copied into each callback, so it still works when a service answers after RequestConsent has
    // returned.
    auto finish = [onReady] {
        ready = true;
        if (onReady) onReady();
    };
    try {
        ConsentRequestParameters parameters{geography, debugDeviceIds, tagForUnderAge};
        IConsentService& service = Service();
        // The callbacks hold the service by plain reference, so it must stay alive until the flow
        // has ended.
        service.UpdateConsentInfo(parameters, [&service, finish](const std::string* error) {
            // An update error is only logged; the form step still runs and the results come from
            // what the service knows.
            Log::Info(std::string("ConsentManager.info updated: ") + (error ? *error : "OK"));
            service.LoadAndShowFormIfRequired([&service, finish](const std::string* formError) {
                Log::Info(std::string("ConsentManager.form done: ") + (formError ? *formError : "OK"));
                // A late callback runs outside the outer try, so it needs its own handler to reach
                // finish() after an exception.
                try {
                    inEurope = service.PrivacyOptionsRequirement() == PrivacyOptionsRequirementStatus::Required;
                    canRequestAds = service.CanRequestAds();
                    // With the desktop service a required region logs inEU=True, ads=False,
                    // analytics=False, and "not-required" logs inEU=False, ads=True,
                    // analytics=True.
                    Log::Info(std::string("ConsentManager.result: inEU=") + Bool(inEurope) + ", ads=" + Bool(canRequestAds) +
                              ", analytics=" + Bool(!inEurope));
                } catch (const std::exception& e) {
                    Log::Warning(std::string("ConsentManager.result failed: ") + e.what());
                    inEurope = canRequestAds = false;
                }
                finish();
            });
        });
    } catch (const std::exception& e) {
        Log::Warning(std::string("ConsentManager.flow failed: ") + e.what());
        inEurope = canRequestAds = false;
        // ConsentInitializer waits for this callback, so leaving it out on failure would hold up
        // start-up for good.
        finish();
    }
}

bool ConsentManager::ShouldShowConsentOption()
{
    try {
        IConsentService& service = Service();
        if (!service.IsConsentFormAvailable()) return false;
        const ConsentStatus status = service.CurrentConsentStatus();
        // An Unknown status offers the option as well, so an available form is not hidden merely
        // because the status has not been fetched.
        return status == ConsentStatus::Required || status == ConsentStatus::Unknown ||
               service.PrivacyOptionsRequirement() == PrivacyOptionsRequirementStatus::Required;
    } catch (const std::exception& e) {
        Log::Info(std::string("ConsentManager.ShouldShowConsentOption: ") + e.what());
        return false;
    }
}

} // namespace spectrel::privacy
