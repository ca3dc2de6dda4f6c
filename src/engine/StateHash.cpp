/*
 * Folds an object tree into one 64-bit value, parent before children and children in index order.
 * Walk feeds the fields to Fnv in a fixed sequence, so moving, adding or removing a call changes
 * the digests.
 */
#include "engine/StateHash.h"

#include <cmath>
#include <cstdio>

#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace pelomir {
using namespace platform;

namespace {
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    // The closing zero byte marks where a string ends; without it "ab" then "c" would feed the
    // same bytes as "a" then "bc".
    void Str(const std::string& s) {
        Bytes(s.data(), s.size());
        Bytes("\0", 1);
    }
    // Rounded to hundredths so float noise below what anyone can see does not count.
    void Num(float v) {
        // 1.001 and 1.004 both become 100, while 1.006 becomes 101.
        long long q = std::llround(static_cast<double>(v) * 100.0);
        if (q == 0) q = 0;  // no negative zero
        Bytes(&q, sizeof q);
    }
    void V3(Vec3 v) {
        Num(v.x);
        Num(v.y);
        Num(v.z);
    }
};

void Walk(const SceneObject& o, Fnv& f) {
    f.Str(o.Name());
    f.Bytes(o.ActiveSelf() ? "1" : "0", 1);
    const Transform& t = o.GetTransform();
    f.V3(t.Position());
    f.V3(t.LocalEulerAngles());
    f.V3(t.LocalScale());
    if (auto* tx = o.GetComponent<Text>()) f.Str(tx->GetText());
    if (auto* img = o.GetComponent<Image>()) {
        f.Num(img->Tint.a);
        f.Num(img->FillAmount);
        f.Str(img->Sprite);
    }
    // The count records the tree's shape: A with children B and C must differ from A holding B,
    // which holds C.
    f.Num(static_cast<float>(o.ChildCount()));
    for (size_t i = 0; i < o.ChildCount(); ++i) Walk(o.Child(i), f);
}
}  // namespace

uint64_t StateHash(const SceneObject& root) {
    Fnv f;
    Walk(root, f);
    return f.h;
}

std::string StateHashText(const SceneObject& root) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(StateHash(root)));
    return buf;
}

}  // namespace pelomir
