/*
 * Puts the Android window into immersive mode through the installed bridge. Apply looks for a
 * bridge and an activity, then posts ApplyOnUiThread, which goes further the newer the device's
 * SDK level is. A standard exception on either side ends as a logged warning and does not reach
 * the game.
 */
#include "lib/application/android_immersive_mode_utility.h"

#include <exception>

#include "engine/core/log.h"

namespace spectrel::application {

namespace {
std::shared_ptr<IAndroidImmersiveBridge>& Slot()
{
    static std::shared_ptr<IAndroidImmersiveBridge> bridge;
    return bridge;
}

// Runs on the Android UI thread; touches nothing of the game's state.
void ApplyOnUiThread(IAndroidImmersiveBridge& android)
{
    const int sdk = android.SdkInt();
    // The LAYOUT flags lay the content out as if the bars were already hidden, so it does not
    // resize when they come and go.
    int flags = android.ViewFlag("SYSTEM_UI_FLAG_LAYOUT_STABLE") | android.ViewFlag("SYSTEM_UI_FLAG_LAYOUT_HIDE_NAVIGATION") |
                android.ViewFlag("SYSTEM_UI_FLAG_LAYOUT_FULLSCREEN") | android.ViewFlag("SYSTEM_UI_FLAG_HIDE_NAVIGATION") |
                android.ViewFlag("SYSTEM_UI_FLAG_FULLSCREEN");
    if (sdk >= 19) flags |= android.ViewFlag("SYSTEM_UI_FLAG_IMMERSIVE_STICKY");
    android.SetSystemUiVisibility(flags);

    // Each early return stops before calls the system does not have yet: level 28 ends after the
    // bar colours, 29 after the contrast setting, and 30 goes on to the insets.
    if (sdk < 21) return;
    android.AddWindowFlags(android.LayoutParamsFlag("FLAG_FULLSCREEN"));
    // Zero is fully transparent in Android's ARGB colours.
    android.SetStatusBarColor(0);
    android.SetNavigationBarColor(0);

    if (sdk < 29) return;
    android.SetNavigationBarContrastEnforced(false);

    if (sdk == 29) return;
    android.SetDecorFitsSystemWindows(false);
    if (android.HasInsetsController()) {
        android.HideInsets(android.InsetsType("statusBars") | android.InsetsType("navigationBars"));
        android.SetSystemBarsBehavior(android.InsetsBehavior("BEHAVIOR_SHOW_TRANSIENT_BARS_BY_SWIPE"));
    }
}
} // namespace

void AndroidImmersiveModeUtility::SetBridge(std::shared_ptr<IAndroidImmersiveBridge> bridge) { Slot() = std::move(bridge); }

IAndroidImmersiveBridge* AndroidImmersiveModeUtility::Bridge() { return Slot().get(); }

void AndroidImmersiveModeUtility::Apply()
{
    std::shared_ptr<IAndroidImmersiveBridge> android = Slot();
    if (!android) return;
    try {
        if (!android->HasCurrentActivity()) return;
        // The lambda holds its own shared pointer, so the bridge outlives the posted work even if
        // SetBridge replaces it meanwhile.
        android->RunOnUiThread([android] {
            // The work may run after Apply has returned, where the outer handler cannot catch
            // anything, so it needs its own.
            try {
                ApplyOnUiThread(*android);
            } catch (const std::exception& e) {
                engine::Log::Warning(std::string("Failed to apply Android immersive mode: ") + e.what());
            }
        });
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("Failed to apply Android immersive mode: ") + e.what());
    }
}

} // namespace spectrel::application
