// What content-check knows about the blocks: fields a block cannot work without,
// editor-event calls that name a real operation, and identifiers that must be unique.
#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "blocks/BlockTypes.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"
#include "platform/device/WebPage.h"
#include "platform/input/InputScript.h"

namespace pelomir {
using namespace platform;

namespace {
enum class Need { Ref, NonEmpty };
struct Required {
    const char* field;
    Need need;
};

// Keyed by component type, with fields spelled as they are registered, odd spellings such as
// TargetTransfrom included. Walker::Object looks both up by exact text, so a type misspelled here
// is never matched, and a misspelled field is reported as unset on blocks that set it under its
// real key. A type without a row has no required fields.
const std::map<std::string, std::vector<Required>>& RequiredFields() {
    // Built once, on the first call, and shared by later ones. UIDraggingCheck has an empty row
    // because either of two references will do, which this table can't express; Walker::Object
    // tests that pair itself.
    static const std::map<std::string, std::vector<Required>> table = {
        {"AddClickOrderAction", {{"clickOrderCheck", Need::Ref}}},
        {"FollowClickOrderCheck", {{"clickOrderCheck", Need::Ref}}},
        {"IncludeExcludeClickOrderCheck", {{"clickOrderCheck", Need::Ref}}},
        {"ClearCountAction", {{"countCheck", Need::Ref}}},
        {"AddCountAction", {{"text", Need::Ref}}},
        {"NumberChangeAction", {{"text", Need::Ref}}},
        {"SortCheck", {{"Answer", Need::NonEmpty}, {"Numbers", Need::NonEmpty}}},
        {"selectedBtnMgr", {{"seles", Need::NonEmpty}}},
        {"UIDraggingCheck", {}},
        {"StopDragAction", {{"transTarget", Need::Ref}}},
        {"OnButtonPressedCheck", {{"Btn", Need::Ref}}},
        {"PressAndHoldImage", {{"nc", Need::Ref}}},
        {"SlideJudge", {{"nc", Need::Ref}}},
        {"SlideJudgeOnPress", {{"nc", Need::Ref}}},
        {"MultiTouchCheck", {{"Buttons", Need::NonEmpty}}},
        {"FingerPlayAnimatorAction", {{"finger", Need::Ref}, {"animator", Need::Ref}}},
        {"RotateByFingerSwipeAction", {{"target", Need::Ref}}},
        {"TriggerEnterSetup", {{"tr", Need::Ref}}},
        {"TriggerEnterCheck", {{"enterSetup", Need::Ref}}},
        {"TriggerEnterLastSetup", {{"enterSetup", Need::Ref}}},
        {"MovementSetup", {{"TargetTransfrom", Need::Ref}}},
        {"MovementLastSetup", {{"TargetTransfrom", Need::Ref}}},
        {"ChangeScaleStopSetup", {{"TargetTransfrom", Need::Ref}}},
        {"DoLocalMoveAction", {{"transTarget", Need::Ref}}},
        {"localMoveXOrYAction", {{"transTarget", Need::Ref}}},
        {"DoMoveToTargetAction", {{"mover", Need::Ref}, {"target", Need::Ref}}},
        {"RotateAction", {{"Tr", Need::Ref}}},
        {"PlayImageFillAction", {{"img", Need::Ref}}},
        {"RelativeMoveAniCheck", {{"t", Need::Ref}}},
        {"RelativeMoveAniControl", {{"t", Need::Ref}}},
        {"PlayVelkAnimationAction", {{"anim", Need::Ref}}},
        {"SetTransformAction", {{"TargetTransform", Need::Ref}}},
        {"SetRelativePositionAction", {{"Item", Need::Ref}, {"Target", Need::Ref}}},
        {"SetParentAction", {{"target", Need::Ref}}},
        {"resetPosAction", {{"trs", Need::NonEmpty}}},
        {"randomExchangePos", {{"transformList", Need::NonEmpty}}},
        {"RandomChangePos", {{"transTargets", Need::NonEmpty}}},
        {"SetFanXiangAction", {{"ObjPairList", Need::NonEmpty}}},
        {"FollowAction", {{"src", Need::Ref}, {"des", Need::Ref}}},
        {"FollowMove", {{"target", Need::Ref}}},
        {"DistanceCheck", {{"t1", Need::Ref}, {"t2", Need::Ref}}},
        {"AngleCheck", {{"origin", Need::Ref}, {"target", Need::Ref}}},
        {"ScaleCheck", {{"TargetTransfrom", Need::Ref}}},
        {"rotateCheck", {{"tr", Need::Ref}}},
        {"VelocityCheck", {{"transTarget", Need::Ref}}},
        {"ImgFillAmountCheck", {{"TargetSlider", Need::Ref}}},
        {"FrogJumpCheck", {{"transFrog", Need::Ref}, {"transTreeTop", Need::Ref}}},
        {"PlayGlideAnimationAction", {{"Go", Need::Ref}}},
        {"PauseGlideAction", {{"animation", Need::Ref}}},
        {"GlideIsPlayingCheck", {{"glide", Need::Ref}}},
        {"ShackMobilCheck", {{"NC", Need::Ref}}},
        {"ShackCheck", {{"Item", Need::Ref}, {"NC", Need::Ref}}},
        {"ShackSetup", {{"NC", Need::Ref}}},
        {"ShowNextChildAction", {{"parent", Need::Ref}}},
        {"ShowRandomChildAction", {{"Parent", Need::Ref}}},
        {"CloneSceneObject", {{"Go", Need::Ref}, {"Pos", Need::Ref}}},
        {"ChildActiveCountCheck", {{"target", Need::Ref}}},
        {"SetImageAlpha", {{"images", Need::NonEmpty}}},
        {"ChangeTextAction", {{"text", Need::Ref}}},
        {"SetTextAction", {{"text", Need::Ref}}},
        {"TextCheck", {{"text", Need::Ref}}},
        {"CountDown", {{"text", Need::Ref}, {"NC", Need::Ref}}},
        {"countDownOnEnableSetUp", {{"Nc", Need::Ref}}},
        {"ActivationRecorder", {{"ID", Need::Ref}}},
    };
    return table;
}

// Operations an editor event may call, by component type ("" = the object itself).
const std::map<std::string, std::set<std::string>>& Operations() {
    // A call is accepted when its component has a row and its method stands in that row.
    // SetEnabled isn't implied: each component row lists it, and a new row has to list it too if
    // events are to use it. The empty key leaves it out, so an object offers just SetActive and
    // Destroy.
    static const std::map<std::string, std::set<std::string>> table = {
        {"", {"SetActive", "Destroy"}},
        {"NodeController", {"CheckCompletion", "SetEnabled"}},
        {"ActivationRecorder", {"CheckActivation", "SetActive", "SetEnabled"}},
        {"ClickOrderCheck", {"Clear", "SetEnabled"}},
        {"ClickCountMgr", {"ExecuteEvents", "SetEnabled"}},
        {"SortCheck", {"ClearOrderList", "AddOrderList", "SetEnabled"}},
        {"selectedBtnMgr", {"Answer1", "Answer2", "Answer3", "ResetState", "ShowWrong", "SetEnabled"}},
        {"UIDragTriggerLocal", {"SetLimit", "SetStopDrag", "SetEnabled"}},
        {"SwitchPosItem", {"Switch", "SetEnabled"}},
        {"RandomChangePos", {"Change", "SetEnabled"}},
        {"FollowMove", {"setCanMove", "setStopAll", "SetEnabled"}},
        {"RelativeMoveAniControl", {"DoAni", "SetEnabled"}},
        // The festival's catch game (src/events/festival).
        {"CaiShenCreate", {"StartCreate", "StopCreate", "SetEnabled"}},
        // Level scripts (src/levels).
        {"Lv101_IceMountain", {"DoScale", "SetEnabled"}},
        {"Lv109_PingPong", {"StartPingpong", "SetEnabled"}},
        {"Lv127_Luopan", {"Stop", "SetEnabled"}},
        {"Lv41_Blocks", {"WhiteBlockClick", "Next", "SetEnabled"}},
        {"Lv6Card", {"SetCurCard", "TurnCard", "CheckLink", "SetEnabled"}},
        {"WuShiZiSetOrder", {"RandomPOS", "WuShi", "SetEnabled"}},
        {"Lv87_Road", {"UnlinkWatermelon", "EnableBoxColliders", "SetEnabled"}},
        {"Lv_Frog", {"Hold", "Release", "SetEnabled"}},
        {"Lv_Race", {"StartRace", "StopRabbit", "ContinueRabbit", "KillRabiit", "SetEnabled"}},
        {"g140_anim", {"drinkBlood", "check", "SetEnabled"}},
        {"g191_drag", {"reset", "SetEnabled"}},
        {"g208_fly", {"Stop", "SetEnabled"}},
        {"g193_createFood", {"create", "stopCreate", "SetEnabled"}},
        {"g23_randomMove", {"stopMove", "SetEnabled"}},
        {"g43_bird", {"FallOrAdsorb", "SetEnabled"}},
        {"g90_Item", {"Adsorbent", "SetEnabled"}},
    };
    return table;
}

// Decides by the key being there and doesn't look at the value behind it. Null, a bare string or
// an object with neither key counts as unset.
bool IsSetRef(const Json& v) { return v.is_object() && (v.contains("ref") || v.contains("asset")); }

// The object a same-template reference names, or null. `trusted` is set when the path
// runs into an instance of another template, whose objects this file does not hold.
const Json* Resolve(const Json& root, const std::string& path, bool& trusted) {
    trusted = false;
    // Drops everything from the first '#' on: "Board/Card#2" is looked up as "Board/Card". Without
    // a '#', find gives npos and substr keeps the whole path.
    std::string p = path.substr(0, path.find('#'));
    if (p.empty() || p == ".") return &root;
    const Json* o = &root;
    // Takes one name per round. For "Board/Card", start 0 and slash 5 give "Board"; then start 6
    // finds no slash, gives "Card" and ends the walk. Because the test is <=, a path ending in '/'
    // gets one more round with an empty name.
    for (size_t start = 0; start <= p.size();) {
        size_t slash = p.find('/', start);
        std::string part = p.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Tested before the children are searched: what lies below an instance comes from its own
        // template, so a path that continues past it can't be followed here. Null with trusted set
        // means "not known", null alone means "not there".
        if (o->contains("template")) {
            trusted = true;
            return nullptr;
        }
        // The loop below doesn't stop at a match, so among children of the same name the last one
        // is taken.
        const Json* next = nullptr;
        if (o->contains("children") && (*o)["children"].is_array())
            for (const Json& ch : (*o)["children"])
                if (ch.is_object() && ch.value("name", "") == part) next = &ch;
        if (!next) return nullptr;
        o = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (o->contains("template")) {  // the instance's own components are in its template
        trusted = true;
        return nullptr;
    }
    return o;
}

bool HasComponent(const Json& o, const std::string& type) {
    if (!o.contains("components") || !o["components"].is_array()) return false;
    for (const Json& c : o["components"])
        if (c.is_object() && c.value("type", "") == type) return true;
    return false;
}

// The component an ActivationAction's fade drives on each target (ActivationAction.cpp),
// or "" for the sprite-group fade, which fades whatever it finds and never waits on it.
std::string FadedComponent(const Json& fields) {
    if (!fields.contains("fadeType")) return "Image";
    const Json& t = fields["fadeType"];
    // The type may be written as a name or as a number, and both end up as text: 1 becomes "1" and
    // gives CanvasGroup, as the name does. A value of another kind becomes "", falls through the
    // tests and switches the fade check off.
    std::string name = t.is_string() ? t.get<std::string>() : t.is_number_integer() ? std::to_string(t.get<int>()) : "";
    if (name == "Image" || name == "0") return "Image";
    if (name == "CanvasGroup" || name == "1") return "CanvasGroup";
    if (name == "Sprite" || name == "2") return "SpriteRenderer";
    return "";
}

// Walks one template from its root and appends what it finds to out. file, out and root are
// references, so what they refer to has to outlive the walker. recorderIds fills up as the walk
// goes on, so a walker serves one template.
struct Walker {
    const std::string& file;
    std::vector<std::string>& out;
    const Json& root;
    std::map<std::string, std::string> recorderIds;  // holder asset -> first recorder path

    void Problem(const std::string& path, const std::string& msg) { out.push_back(file + ": " + path + ": " + msg); }

    // Checks each call's target, and its component and method against Operations(). Target and
    // operation are judged separately, so one call can give two problems. Entries that aren't
    // objects are passed over but still counted, which keeps the index in the message equal to the
    // position in the list.
    void Calls(const Json& list, const std::string& path) {
        if (!list.is_array()) return;
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& call = list[i];
            std::string p = path + "/" + std::to_string(i);
            if (!call.is_object()) continue;
            if (!call.contains("Target") || call["Target"].is_null()) Problem(p + "/Target", "an editor-event call needs a target");
            // A call without a Component reads as "", the row for the object itself, so
            // "SetActive" passes and "Clear" is reported.
            std::string comp = call.value("Component", "");
            std::string method = call.value("Method", "");
            auto it = Operations().find(comp);
            if (it == Operations().end()) {
                Problem(p + "/Component", "\"" + comp + "\" has no operations for editor events");
            } else if (!it->second.count(method)) {
                Problem(p + "/Method", "\"" + method + "\" is not an operation of " + (comp.empty() ? "an object" : comp));
            }
        }
    }

    // A fade on an object without the faded component stops the action with an error:
    // its node never completes and the level never reports its result.
    void Fades(const Json& fields, const std::string& cp) {
        // No fade, no demand: when FadeTime is absent, not a number or exactly 0, the targets need
        // no faded component.
        if (!fields.contains("FadeTime") || !fields["FadeTime"].is_number() || fields["FadeTime"].get<double>() == 0) return;
        std::string faded = FadedComponent(fields);
        if (faded.empty()) return;
        for (const char* list : {"ActivateGos", "DeactivateGos"}) {
            if (!fields.contains(list) || !fields[list].is_array()) continue;
            for (size_t i = 0; i < fields[list].size(); ++i) {
                const Json& r = fields[list][i];
                if (!r.is_object() || !r.contains("ref") || !r["ref"].is_string()) continue;
                std::string target = r["ref"].get<std::string>();
                bool trusted = false;
                const Json* o = Resolve(root, target, trusted);
                // Stays silent for targets it can't judge: those at or inside an instance, and
                // paths that lead to no object. A problem is reported when the object is found
                // here and lacks the component.
                if (trusted || !o || HasComponent(*o, faded)) continue;
                Problem(cp + "/fields/" + list + "/" + std::to_string(i),
                        "the fade needs " + std::string(faded == "Image" ? "an " : "a ") + faded + " on '" + target + "', which has none: the action would never finish");
            }
        }
    }

    // Handles the object's own components first and then goes down into its children, so problems
    // come out in that order, and the "first" recorder of a save entry is the first one met on
    // this walk.
    void Object(const Json& o, const std::string& path) {
        if (!o.is_object()) return;
        if (o.contains("components") && o["components"].is_array()) {
            const Json& comps = o["components"];
            for (size_t i = 0; i < comps.size(); ++i) {
                const Json& c = comps[i];
                if (!c.is_object()) continue;
                std::string type = c.value("type", "");
                std::string cp = path + "/components/" + std::to_string(i);
                // A component without a fields object gets an empty one, so its required fields
                // are reported as missing instead of being skipped. fields is a copy made for this
                // component; pointers and iterators into it are good for this round of the loop.
                Json fields = c.contains("fields") && c["fields"].is_object() ? c["fields"] : Json::object();
                if (auto it = RequiredFields().find(type); it != RequiredFields().end()) {
                    for (const Required& r : it->second) {
                        // contains comes first because operator[] on a non-const Json would add
                        // the missing key to fields as null, and the loop over fields further down
                        // would then meet it.
                        const Json* v = fields.contains(r.field) ? &fields[r.field] : nullptr;
                        bool ok = v && (r.need == Need::Ref ? IsSetRef(*v) : v->is_array() && !v->empty());
                        if (!ok) Problem(cp + "/fields/" + r.field, type + " needs " + (r.need == Need::Ref ? "this reference set" : "at least one entry"));
                    }
                }
                if (type == "UIDraggingCheck" && !(fields.contains("UiDragTrigger") && IsSetRef(fields["UiDragTrigger"])) &&
                    !(fields.contains("UIDragTriggerLocal_") && IsSetRef(fields["UIDragTriggerLocal_"])))
                    Problem(cp + "/fields", "UIDraggingCheck needs UiDragTrigger or UIDragTriggerLocal_");
                if (type == "OpenUrlAction" &&
                    !(fields.contains("URL") && fields["URL"].is_string() && WebPage::IsWebAddress(fields["URL"].get<std::string>())))
                    Problem(cp + "/fields/URL", "OpenUrlAction opens only http:// or https:// addresses");
                if (type == "ActivationAction") Fades(fields, cp);
                if (type == "ActivationRecorder" && fields.contains("ID") && fields["ID"].is_object() && fields["ID"].contains("asset")) {
                    std::string id = fields["ID"]["asset"].get<std::string>();
                    // emplace leaves an existing entry alone, so at refers to the first recorder
                    // of that save entry. Three recorders with one asset give two problems, both
                    // naming the first.
                    auto [at, fresh] = recorderIds.emplace(id, cp);
                    if (!fresh) Problem(cp + "/fields/ID", "save entry '" + id + "' is already recorded by " + at->second);
                }
                // Event fields are recognized by shape, not by name or type: a non-empty array
                // whose first entry is an object with a "Method" key goes to Calls as a whole.
                for (auto it = fields.begin(); it != fields.end(); ++it)
                    if (it.value().is_array() && !it.value().empty() && it.value()[0].is_object() && it.value()[0].contains("Method"))
                        Calls(it.value(), cp + "/fields/" + it.key());
            }
        }
        if (o.contains("children") && o["children"].is_array())
            for (size_t i = 0; i < o["children"].size(); ++i) Object(o["children"][i], path + "/children/" + std::to_string(i));
    }
};

// Identifier texts of holder assets, across the whole pack: a node's signals or a
// save entry shared by accident between two holders is a bug nobody sees.
std::vector<std::string> CheckHolder(const std::string& key, const Json& doc) {
    // Lives across calls, since each call sees one document and a clash shows only when a second
    // holder turns up. Entries are never removed, so the map remembers IDs for the whole run.
    static std::map<std::string, std::string> seen;  // "type:ID" -> key
    std::vector<std::string> out;
    std::string type = doc.value("type", "");
    if (type != "NCIdHolder" && type != "SQLIdHolder") return out;
    if (!doc.contains("fields") || !doc["fields"].is_object() || !doc["fields"].contains("ID") || !doc["fields"]["ID"].is_string())
        return out;
    std::string id = doc["fields"]["ID"].get<std::string>();
    if (id.empty()) {
        out.push_back(key + ".json: fields/ID: an identifier holder needs an ID");
        return out;
    }
    // The type is part of the key, so an NCIdHolder and an SQLIdHolder may carry the same ID: with
    // ID "7" they are kept as "NCIdHolder:7" and "SQLIdHolder:7".
    auto [it, fresh] = seen.emplace(type + ":" + id, key);
    // Meeting the same document again isn't a clash, which lets a holder be checked more than once
    // in one run.
    if (!fresh && it->second != key)
        out.push_back(key + ".json: fields/ID: \"" + id + "\" is also the ID of " + it->second + " (share one holder instead)");
    return out;
}

std::vector<std::string> CheckTemplate(const std::string& key, const Json& doc) {
    std::vector<std::string> out;
    std::string file = key + ".json";
    // Needed before doc["root"]: doc is const, and operator[] on a const Json must not be given an
    // absent key. A document without a root yields no problems here.
    if (!doc.contains("root")) return out;
    Walker w{file, out, doc["root"], {}};
    w.Object(doc["root"], "root");
    return out;
}
// True when `path` names an object of the template document (instances of other
// templates are taken on trust past their root).
bool PathExists(const Json& root, const std::string& path) {
    // Order matters: Resolve writes trusted, and the right side of || reads it afterwards. A path
    // into an instance therefore counts as existing, though Resolve returns null for it.
    bool trusted = false;
    return Resolve(root, path, trusted) || trusted;
}

// Solution and wrong-move scripts: they parse, their template exists and every object
// they aim at is in it.
std::vector<std::string> CheckScript(const std::string& key, const Json& doc) {
    std::vector<std::string> out;
    auto script = InputScript::Parse(doc, key + ".json");
    if (!script) {
        out.push_back(script.error());
        return out;
    }
    auto tpl = Content::Current().LoadJson(script->templateKey);
    if (!tpl) {
        out.push_back(key + ".json: template: no template '" + script->templateKey + "'");
        return out;
    }
    // A document without "root" is itself taken as the root object. root refers into the document
    // behind tpl, so tpl has to stay in scope until the steps are checked.
    const Json& root = (**tpl).contains("root") ? (**tpl)["root"] : **tpl;
    for (const ScriptStep& st : script->steps)
        for (const ScriptTarget* t : {&st.a, &st.b})
            if (!t->path.empty() && !PathExists(root, t->path))
                out.push_back(key + ".json: " + st.where + ": no object '" + t->path + "' in " + script->templateKey);
    if (doc.contains("stateHash") && !(doc["stateHash"].is_string() && doc["stateHash"].get<std::string>().size() == 16))
        out.push_back(key + ".json: stateHash: expected 16 hex digits");
    return out;
}
}  // namespace

void RegisterBlockContentChecks(TypeRegistry& reg) {
    // Remembers registries by address: a second call for the same registry returns before
    // AddContentCheck and so doesn't add the three checks twice, while another registry still gets
    // its own.
    static std::set<const TypeRegistry*> done;
    if (!done.insert(&reg).second) return;
    reg.AddContentCheck("pelomir-template/1", CheckTemplate);
    reg.AddContentCheck("pelomir-asset/1", CheckHolder);
    reg.AddContentCheck("pelomir-input/1", CheckScript);
}

}  // namespace pelomir
