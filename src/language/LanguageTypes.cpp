/*
 * Gives the registry the language types by name, so that templates and assets can hold them, and
 * hooks a check for missing translations into two content formats. The check walks a document's
 * JSON tree and hands back one message per missing translation. Registration may be repeated for
 * the same registry: the types are given again, while a static set keeps the check from being
 * added twice.
 */
#include "language/LanguageTypes.h"

#include "language/GameLanguageManager.h"
#include "language/LanguageChoiceButton.h"
#include "language/MLT_Appliers.h"
#include "language/MLT_TextAppliers.h"
#include "platform/core/TypeRegistry.h"

#include <nlohmann/json.hpp>
#include <set>

namespace pelomir {

using namespace platform;

namespace {
// Every eight-language text in content is complete: a missing language would show an
// empty label to those players.
void FindIncompleteTexts(const Json& j, const std::string& where, std::vector<std::string>& problems) {
    // These keys must equal the field names registered for MultiLanguageText below; another
    // language needs an entry in both lists.
    static const char* const names[] = {"中文", "English", "葡语", "西语", "法语", "日语", "韩语", "德语"};
    if (j.is_object()) {
        // Either of these two keys marks an object as a text; an object with neither is only
        // walked through.
        if (j.contains("中文") || j.contains("English")) {
            for (const char* n : names) {
                // An absent key, a value that is not a string and an empty string all count as
                // missing. The type is tested before get, which throws on a value of another type.
                auto it = j.find(n);
                if (it == j.end() || !it->is_string() || it->get<std::string>().empty())
                    problems.push_back(where + ": " + n + ": text missing");
            }
            // A text is a leaf, so nothing beneath it is searched.
            return;
        }
        for (auto& [k, v] : j.items()) FindIncompleteTexts(v, where + "/" + k, problems);
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) FindIncompleteTexts(j[i], where + "/" + std::to_string(i), problems);
    }
}
}  // namespace

void RegisterLanguageTypes(TypeRegistry& reg) {
    // Content checks add up; the rest of registration replaces itself.
    static std::set<const TypeRegistry*> checked;
    // The insert yields true only when this registry's address was not yet in the set.
    bool addChecks = checked.insert(&reg).second;
    for (const char* format : {"pelomir-asset/1", "pelomir-template/1"})
        if (addChecks) reg.AddContentCheck(format, [](const std::string& key, const Json& doc) {
            std::vector<std::string> problems;
            // With key ui/home, a text at title/MLT lacking German is reported as ui/home.json:
            // /title/MLT: 德语: text missing. The loop below then cuts the slash in front of title.
            FindIncompleteTexts(doc, key + ".json: ", problems);
            for (auto& p : problems)
                if (auto at = p.find(": /"); at != std::string::npos) p.replace(at, 3, ": ");
            return problems;
        });
    using L = GameLanguageManager::SupportedLanguage;
    // These names are separate from the text keys: Chinese here, 中文 in a text, CN in
    // MLT_ObjectSwitcher.
    reg.AddEnum<L>("SupportedLanguage", {{"Chinese", L::Chinese}, {"English", L::English}, {"Portuguese", L::Portuguese},
                                         {"Spanish", L::Spanish}, {"French", L::French}, {"Japanese", L::Japanese},
                                         {"Korean", L::Korean}, {"German", L::German}});
    reg.AddRecord<MultiLanguageText>("MultiLanguageText", {
        Field("中文", &MultiLanguageText::中文),
        Field("English", &MultiLanguageText::English),
        Field("葡语", &MultiLanguageText::葡语),
        Field("西语", &MultiLanguageText::西语),
        Field("法语", &MultiLanguageText::法语),
        Field("日语", &MultiLanguageText::日语),
        Field("韩语", &MultiLanguageText::韩语),
        Field("德语", &MultiLanguageText::德语),
    });
    reg.AddAsset<MLT_Asset>("MLT_Asset", {Field("MLT", &MLT_Asset::MLT)});
    // Both members are declared in the base template, so these pointers have the base's type,
    // although they are written with the derived class.
    reg.AddComponent<MLT_TextApplier>("MLT_TextApplier", {
        Field("MLT", &MLT_TextApplier::MLT),
        Field("MLT_Asset", &MLT_TextApplier::MLT_Asset),
    });
    reg.AddComponent<MLT_RichTextApplier>("MLT_RichTextApplier", {
        Field("MLT", &MLT_RichTextApplier::MLT),
        Field("MLT_Asset", &MLT_RichTextApplier::MLT_Asset),
    });
    reg.AddComponent<LanguageChoiceButton>("LanguageChoiceButton", {Field("language", &LanguageChoiceButton::language)});
    reg.AddComponent<MLT_ObjectSwitcher>("MLT_ObjectSwitcher", {
        Field("CN", &MLT_ObjectSwitcher::CN),
        Field("EN", &MLT_ObjectSwitcher::EN),
        Field("Portuguese", &MLT_ObjectSwitcher::Portuguese),
        Field("Spanish", &MLT_ObjectSwitcher::Spanish),
        Field("French", &MLT_ObjectSwitcher::French),
        Field("Japanese", &MLT_ObjectSwitcher::Japanese),
        Field("Korean", &MLT_ObjectSwitcher::Korean),
        Field("German", &MLT_ObjectSwitcher::German),
    });
}

}  // namespace pelomir
