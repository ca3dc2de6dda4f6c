#pragma once
// One android.widget.FrameLayout$LayoutParams object and cached copies of its fields.
// Reads come from the cache; writes update the cache at once and the Java object on the
// Android UI thread, where Android expects layouts to change.
#include <cstdint>

#include "platform/bridge/JavaBridge.h"

namespace pelomir::AndroidSDKUtility {

class AndroidLayoutParam {
public:
    AndroidLayoutParam(int32_t width, int32_t height);
    AndroidLayoutParam(int32_t width, int32_t height, int32_t gravity);

    // Chains: param.setMargins(10, 20, 30, 40).SetGravity(...).
    AndroidLayoutParam& setMargins(int32_t left, int32_t top, int32_t right, int32_t bottom);

    int32_t Width() const { return width; }
    int32_t Height() const { return height; }
    int32_t Gravity() const { return gravity; }
    int32_t LeftMargin() const { return leftMargin; }
    int32_t TopMargin() const { return topMargin; }
    int32_t RightMargin() const { return rightMargin; }
    int32_t BottomMargin() const { return bottomMargin; }
    AndroidLayoutParam& SetWidth(int32_t v) { return Set("width", width, v); }
    AndroidLayoutParam& SetHeight(int32_t v) { return Set("height", height, v); }
    AndroidLayoutParam& SetGravity(int32_t v) { return Set("gravity", gravity, v); }
    AndroidLayoutParam& SetLeftMargin(int32_t v) { return Set("leftMargin", leftMargin, v); }
    AndroidLayoutParam& SetTopMargin(int32_t v) { return Set("topMargin", topMargin, v); }
    AndroidLayoutParam& SetRightMargin(int32_t v) { return Set("rightMargin", rightMargin, v); }
    AndroidLayoutParam& SetBottomMargin(int32_t v) { return Set("bottomMargin", bottomMargin, v); }

    // The Java object; null when the Java side refused to create it (logged).
    platform::JObject param;

private:
    AndroidLayoutParam& Set(const char* field, int32_t& cached, int32_t value);

    int32_t width = 0, height = 0, gravity = -1;
    int32_t leftMargin = 0, topMargin = 0, rightMargin = 0, bottomMargin = 0;
};

}  // namespace pelomir::AndroidSDKUtility
