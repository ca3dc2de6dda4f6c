#pragma once
// The phone's Java side as the game sees it: classes by fully qualified name, objects,
// method calls by name with boxed arguments, static fields, and proxies that implement
// a Java interface with a game-side handler. On a phone this wraps JNI; on the desktop
// and in tests the classes are simulated (DesktopSdk.h) or faked by the test.
//
// Thread-safe: the Java side calls proxies from its own threads, and the game calls
// from the main thread. A call that Java would answer with an exception (no such class,
// no method with these argument kinds, null object, the method threw) throws
// JavaException; wrappers that must never throw into the game catch it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pelomir::platform {

class JavaObject;
using JObject = std::shared_ptr<JavaObject>;

class JavaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A boxed Java value. Int and Long are distinct, as they are to a Java method signature.
class JValue {
public:
    enum class Kind { Null, Bool, Int, Long, Double, String, Object };

    JValue() = default;
    static JValue Bool(bool v) { return JValue(v); }
    static JValue Int(int32_t v) { return JValue(v); }
    static JValue Long(int64_t v) { return JValue(v); }
    static JValue Double(double v) { return JValue(v); }
    static JValue String(std::string v) { return JValue(std::move(v)); }
    static JValue Object(JObject v);

    Kind GetKind() const;
    bool IsNull() const { return GetKind() == Kind::Null; }
    // Typed reads throw JavaException on a kind mismatch (a ClassCastException in Java).
    bool AsBool() const;
    int32_t AsInt() const;
    int64_t AsLong() const;
    double AsDouble() const;
    const std::string& AsString() const;
    JObject AsObject() const;  // null for a Null value

    static const char* KindName(Kind k);

private:
    using Data = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, JObject>;
    template <class T>
    explicit JValue(T v) : data_(std::move(v)) {}
    Data data_;
};

using JArgs = std::vector<JValue>;

// One overload of a method: the argument kinds it accepts and its body. A Kind::Object
// parameter also accepts Null, as a Java reference does.
struct JMethod {
    std::vector<JValue::Kind> params;
    std::function<JValue(const JArgs&)> body;
};

// An object on the Java side: instance methods (overloaded by argument kinds) and fields.
class JavaObject : public std::enable_shared_from_this<JavaObject> {
public:
    explicit JavaObject(std::string className) : className_(std::move(className)) {}
    virtual ~JavaObject() = default;
    const std::string& ClassName() const { return className_; }

    void AddMethod(std::string name, std::vector<JValue::Kind> params, std::function<JValue(const JArgs&)> body);
    virtual JValue Invoke(std::string_view method, const JArgs& args);
    JValue GetField(std::string_view name) const;
    void SetField(std::string_view name, JValue value);

protected:
    std::string className_;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<JMethod>, std::less<>> methods_;
    std::map<std::string, JValue, std::less<>> fields_;
};

// A class: constructor overloads, static methods and static fields.
struct JavaClass {
    explicit JavaClass(std::string className) : name(std::move(className)) {}
    std::string name;
    std::vector<JMethod> constructors;  // bodies return an Object value
    std::map<std::string, std::vector<JMethod>, std::less<>> staticMethods;
    std::map<std::string, JValue, std::less<>> staticFields;

    JavaClass& Static(std::string method, std::vector<JValue::Kind> params, std::function<JValue(const JArgs&)> body);
    JavaClass& Constructor(std::vector<JValue::Kind> params, std::function<JValue(const JArgs&)> body);
    JavaClass& Field(std::string field, JValue value);
};

// Handler of a proxy: (method name, arguments) -> result. Runs on the caller's thread.
using JProxyHandler = std::function<JValue(std::string_view method, const JArgs& args)>;

class JavaBridge {
public:
    // The bridge of the installed Context (created on first use; main thread). Other
    // threads keep the reference they were given.
    static JavaBridge& Current();

    // Adds or replaces a class.
    void RegisterClass(JavaClass cls);
    bool HasClass(std::string_view name) const;

    JObject New(std::string_view className, const JArgs& args = {});
    JValue CallStatic(std::string_view className, std::string_view method, const JArgs& args = {});
    JValue GetStatic(std::string_view className, std::string_view field);
    JValue Call(const JObject& object, std::string_view method, const JArgs& args = {});
    // An object implementing `interfaceName` whose every method call goes to `handler`.
    JObject Proxy(std::string interfaceName, JProxyHandler handler);

    // Picks the overload whose parameter kinds match `args`; throws when none does.
    static JValue Dispatch(std::string_view owner, std::string_view method, const std::vector<JMethod>& overloads,
                           const JArgs& args);

private:
    std::shared_ptr<const JavaClass> Find(std::string_view name) const;

    mutable std::shared_mutex mutex_;
    std::map<std::string, std::shared_ptr<const JavaClass>, std::less<>> classes_;
};

// The game's own Java-side activity class and its static field holding the current
// activity (what the SDK calls take as their first argument).
inline constexpr const char* kGameActivityClass = "com.pelomir.app.GameActivity";
inline constexpr const char* kGameActivityField = "currentActivity";

// Shorthands for building argument lists.
namespace jargs {
inline JValue B(bool v) { return JValue::Bool(v); }
inline JValue I(int32_t v) { return JValue::Int(v); }
inline JValue L(int64_t v) { return JValue::Long(v); }
inline JValue D(double v) { return JValue::Double(v); }
inline JValue S(std::string v) { return JValue::String(std::move(v)); }
inline JValue O(JObject v) { return JValue::Object(std::move(v)); }
}  // namespace jargs

}  // namespace pelomir::platform
