#pragma once
// Components that put the current language's text into the label on their object, and
// again on every language change for as long as they exist.
#include <memory>

#include "language/MultiLanguageText.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir::platform {
class Text;
class RichText;
}  // namespace pelomir::platform

namespace pelomir {

// Shared work of the two text appliers; `Label` is the label type it looks for.
template <class Label>
class MLT_TextApplierOf : public platform::Component {
public:
    MultiLanguageText MLT;
    // When set, its text replaces the inline one.
    std::shared_ptr<::pelomir::MLT_Asset> MLT_Asset;
    // The label on the same object, found when created.
    platform::Ref<Label> t;

    void Apply();

protected:
    void OnCreate() override;
};

using MLT_TextApplier_Base = MLT_TextApplierOf<platform::Text>;
using MLT_RichTextApplier_Base = MLT_TextApplierOf<platform::RichText>;

class MLT_TextApplier : public MLT_TextApplier_Base {};
class MLT_RichTextApplier : public MLT_RichTextApplier_Base {};

}  // namespace pelomir
