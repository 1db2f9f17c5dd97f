#pragma once
// Hides the Android status and navigation bars. The Java calls go through a bridge, which only an
// Android build installs; without one Apply does nothing.
#include <functional>
#include <memory>
#include <string>

namespace spectrel::application {

// The Android calls immersive mode makes. Constants are read by their Android names at run time;
// the bridge releases every Java handle it takes. Failures are thrown as std::exception.
class IAndroidImmersiveBridge {
public:
    virtual ~IAndroidImmersiveBridge() = default;
    virtual bool HasCurrentActivity() = 0;
    virtual void RunOnUiThread(std::function<void()> work) = 0;
    virtual int SdkInt() = 0;
    virtual int ViewFlag(const std::string& name) = 0;           // android.view.View
    virtual int LayoutParamsFlag(const std::string& name) = 0;   // android.view.WindowManager$LayoutParams
    virtual int InsetsType(const std::string& name) = 0;         // android.view.WindowInsets$Type
    virtual int InsetsBehavior(const std::string& name) = 0;     // android.view.WindowInsetsController
    virtual void SetSystemUiVisibility(int flags) = 0;           // on the decor view
    virtual void AddWindowFlags(int flags) = 0;
    virtual void SetStatusBarColor(int color) = 0;
    virtual void SetNavigationBarColor(int color) = 0;
    virtual void SetNavigationBarContrastEnforced(bool enforced) = 0;
    virtual void SetDecorFitsSystemWindows(bool fits) = 0;
    virtual bool HasInsetsController() = 0;
    virtual void HideInsets(int types) = 0;
    virtual void SetSystemBarsBehavior(int behavior) = 0;
};

class AndroidImmersiveModeUtility {
public:
    // Posts the immersive-mode calls to the activity's UI thread when there is an activity.
    static void Apply();

    static void SetBridge(std::shared_ptr<IAndroidImmersiveBridge> bridge);
    static IAndroidImmersiveBridge* Bridge();
};

} // namespace spectrel::application
