/*
 * Imitates calling Java by name: classes are tables of C++ functions, and values carry their kind
 * at run time. A call looks up the class or object, collects the overloads of the method name and
 * lets Dispatch run the first one whose parameter kinds fit. Failed lookups and wrong kinds become
 * a JavaException worded like the Java error. Locks protect the tables during lookup only, so
 * method bodies run without them and may use the bridge again.
 */
#include "platform/bridge/JavaBridge.h"

#include <fmt/core.h>

#include "platform/core/Context.h"

namespace pelomir::platform {

// A null pointer becomes the Null kind, so null has one form and an Object value made here always
// holds an object.
JValue JValue::Object(JObject v) {
    if (!v) return JValue();
    return JValue(std::move(v));
}

// The cast works only while the variant's alternatives stand in the same order as the enumerators
// of Kind; change both together.
JValue::Kind JValue::GetKind() const { return static_cast<Kind>(data_.index()); }

const char* JValue::KindName(Kind k) {
    switch (k) {
        case Kind::Null: return "null";
        case Kind::Bool: return "boolean";
        case Kind::Int: return "int";
        case Kind::Long: return "long";
        case Kind::Double: return "double";
        case Kind::String: return "String";
        case Kind::Object: return "Object";
    }
    return "?";
}

namespace {
// Demands the exact stored type, with no widening: AsLong() on an int throws "ClassCastException:
// int is not long".
template <class T>
const T& Expect(const auto& data, JValue::Kind want, JValue::Kind have) {
    if (const T* p = std::get_if<T>(&data)) return *p;
    throw JavaException(fmt::format("java.lang.ClassCastException: {} is not {}", JValue::KindName(have),
                                    JValue::KindName(want)));
}
}  // namespace

bool JValue::AsBool() const { return Expect<bool>(data_, Kind::Bool, GetKind()); }
int32_t JValue::AsInt() const { return Expect<int32_t>(data_, Kind::Int, GetKind()); }
int64_t JValue::AsLong() const { return Expect<int64_t>(data_, Kind::Long, GetKind()); }
double JValue::AsDouble() const { return Expect<double>(data_, Kind::Double, GetKind()); }
const std::string& JValue::AsString() const { return Expect<std::string>(data_, Kind::String, GetKind()); }
// Null is a legal object reference, so it yields nullptr here. AsString() has no such case and
// throws on null.
JObject JValue::AsObject() const {
    if (IsNull()) return nullptr;
    return Expect<JObject>(data_, Kind::Object, GetKind());
}

// Adds an overload and does not replace one. If two have the same parameter kinds, the one added
// first keeps being called.
void JavaObject::AddMethod(std::string name, std::vector<JValue::Kind> params,
                           std::function<JValue(const JArgs&)> body) {
    std::lock_guard lock(mutex_);
    methods_[std::move(name)].push_back({std::move(params), std::move(body)});
}

// Copies the overloads under the lock and runs the body after releasing it. A body can therefore
// add methods to its own object or call it again, and the copied list stays valid meanwhile.
JValue JavaObject::Invoke(std::string_view method, const JArgs& args) {
    std::vector<JMethod> overloads;
    {
        std::lock_guard lock(mutex_);
        auto it = methods_.find(method);
        if (it != methods_.end()) overloads = it->second;
    }
    return JavaBridge::Dispatch(className_, method, overloads, args);
}

JValue JavaObject::GetField(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = fields_.find(name);
    if (it == fields_.end())
        throw JavaException(fmt::format("java.lang.NoSuchFieldError: {}.{}", className_, name));
    return it->second;
}

// Creates the field if needed, whereas GetField throws for a name that was never set.
void JavaObject::SetField(std::string_view name, JValue value) {
    std::lock_guard lock(mutex_);
    fields_[std::string(name)] = std::move(value);
}

// Returns the class itself so that declarations can be chained. Repeated names add overloads here,
// while in Field the last value wins.
JavaClass& JavaClass::Static(std::string method, std::vector<JValue::Kind> params,
                             std::function<JValue(const JArgs&)> body) {
    staticMethods[std::move(method)].push_back({std::move(params), std::move(body)});
    return *this;
}

JavaClass& JavaClass::Constructor(std::vector<JValue::Kind> params, std::function<JValue(const JArgs&)> body) {
    constructors.push_back({std::move(params), std::move(body)});
    return *this;
}

JavaClass& JavaClass::Field(std::string field, JValue value) {
    staticFields[std::move(field)] = std::move(value);
    return *this;
}

JavaBridge& JavaBridge::Current() { return Context::Current().Service<JavaBridge>(); }

void JavaBridge::RegisterClass(JavaClass cls) {
    std::unique_lock lock(mutex_);
    // The name is copied first because the next line moves cls away.
    std::string name = cls.name;
    // Registering a name again replaces the class. Calls already under way keep the old one alive
    // through their shared pointer.
    classes_[name] = std::make_shared<const JavaClass>(std::move(cls));
}

bool JavaBridge::HasClass(std::string_view name) const { return Find(name) != nullptr; }

std::shared_ptr<const JavaClass> JavaBridge::Find(std::string_view name) const {
    std::shared_lock lock(mutex_);
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second;
}

namespace {
std::shared_ptr<const JavaClass> Require(std::shared_ptr<const JavaClass> cls, std::string_view name) {
    if (!cls) throw JavaException(fmt::format("java.lang.ClassNotFoundException: {}", name));
    return cls;
}

// Checks the argument count and then each kind. Parameters (Object, String) accept (null, "a"),
// but an int does not fit a long parameter.
bool Matches(const JMethod& m, const JArgs& args) {
    if (m.params.size() != args.size()) return false;
    for (size_t i = 0; i < args.size(); ++i) {
        JValue::Kind have = args[i].GetKind();
        JValue::Kind want = m.params[i];
        if (have == want) continue;
        // A reference parameter takes null; boxed primitives never convert implicitly.
        if (have == JValue::Kind::Null && (want == JValue::Kind::Object || want == JValue::Kind::String)) continue;
        return false;
    }
    return true;
}

std::string Signature(const JArgs& args) {
    std::string s;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) s += ", ";
        s += JValue::KindName(args[i].GetKind());
    }
    return s;
}
}  // namespace

// Registration order decides between overloads that fit. Exceptions from the body pass through to
// the caller. The error text lists the argument kinds, as in "bonus(int, int)", which shows a
// mismatch at once.
JValue JavaBridge::Dispatch(std::string_view owner, std::string_view method, const std::vector<JMethod>& overloads,
                            const JArgs& args) {
    for (const auto& m : overloads)
        if (Matches(m, args)) return m.body(args);
    throw JavaException(fmt::format("java.lang.NoSuchMethodError: {}.{}({})", owner, method, Signature(args)));
}

JObject JavaBridge::New(std::string_view className, const JArgs& args) {
    auto cls = Require(Find(className), className);
    // "<init>" serves only as the method name in the error text; constructors have their own list.
    JValue v = Dispatch(className, "<init>", cls->constructors, args);
    JObject o = v.AsObject();
    if (!o) throw JavaException(fmt::format("{}: constructor made no object", className));
    return o;
}

JValue JavaBridge::CallStatic(std::string_view className, std::string_view method, const JArgs& args) {
    auto cls = Require(Find(className), className);
    auto it = cls->staticMethods.find(method);
    // With this empty list, an unknown method takes the same path as wrong arguments and gets the
    // same error with its signature.
    static const std::vector<JMethod> none;
    return Dispatch(className, method, it == cls->staticMethods.end() ? none : it->second, args);
}

JValue JavaBridge::GetStatic(std::string_view className, std::string_view field) {
    auto cls = Require(Find(className), className);
    auto it = cls->staticFields.find(field);
    if (it == cls->staticFields.end())
        throw JavaException(fmt::format("java.lang.NoSuchFieldError: {}.{}", className, field));
    return it->second;
}

JValue JavaBridge::Call(const JObject& object, std::string_view method, const JArgs& args) {
    // Checked here so that a null target gives a Java exception instead of a crash.
    if (!object)
        throw JavaException(fmt::format("java.lang.NullPointerException: call of {} on a null object", method));
    return object->Invoke(method, args);
}

namespace {
// Lets C++ code act as a Java listener. Overriding Invoke bypasses the method table, so the
// handler receives any method name and arguments unchecked and has to sort them out itself. It
// runs on the thread that makes the call.
class ProxyObject final : public JavaObject {
public:
    ProxyObject(std::string iface, JProxyHandler handler) : JavaObject(std::move(iface)), handler_(std::move(handler)) {}
    JValue Invoke(std::string_view method, const JArgs& args) override { return handler_(method, args); }

private:
    JProxyHandler handler_;
};
}  // namespace

JObject JavaBridge::Proxy(std::string interfaceName, JProxyHandler handler) {
    return std::make_shared<ProxyObject>(std::move(interfaceName), std::move(handler));
}

}  // namespace pelomir::platform
