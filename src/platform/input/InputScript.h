#pragma once
// Input scripts (format pelomir-input/1, docs/content-format.md): timed taps, drags,
// holds, swipes, two-finger turns, tilts, flips, shakes, brightness and the back key,
// played into Input and Sensors, ending with an expected outcome. Level solutions
// are scripts; replays run them headless on a fixed 1/60 s step.
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Result.h"
#include "platform/core/ReentrantList.h"

namespace pelomir::platform {

class SceneObject;

// Where a gesture aims: an object (its centre on screen) or a canvas point.
struct ScriptTarget {
    std::string path;  // empty: `point` is the place
    Vec2 point;
    Vec2 offset;
};

enum class ScriptOutcome { Clear, Wrong, Nothing };

struct ScriptStep {
    enum class Kind { Tap, Drag, Hold, Swipe, TwoFinger, Tilt, Flip, Shake, Brightness, Key, Expect, Turn };
    Kind kind = Kind::Tap;
    double at = 0;
    std::string where;  // "steps/3", for messages
    ScriptTarget a, b;  // tap/hold: a; drag/swipe: a to b; twoFinger: a is the centre
    std::vector<ScriptTarget> via;  // drag: points passed between a and b, at one steady speed
    float duration = 0;
    float wait = 0;         // drag: seconds the finger rests where it went down before moving
    float rotate = 0;       // twoFinger: degrees, counter-clockwise on screen
    float pinch = 1;        // twoFinger: final span / first span
    float span = 200;       // twoFinger: px between the fingers at the start
    Vec3 tilt;              // tilt: the acceleration's direction
    bool flag = false;      // flip
    float turn = 0;         // turn: degrees about the screen's axis, counter-clockwise
    float amount = 0;       // shake strength, brightness 0..1
    std::string key;        // key: "back"
    ScriptOutcome expect = ScriptOutcome::Nothing;
    const char* Name() const;
};

// The latest a step may start, and the longest a gesture may last (an hour).
inline constexpr double MAX_SCRIPT_SECONDS = 3600;

struct InputScript {
    std::string source;  // file name, for messages
    std::string templateKey;
    std::vector<ScriptStep> steps;

    static Result<InputScript> Parse(const nlohmann::json& document, std::string_view source);
    static Result<InputScript> Load(std::string_view key);  // content/<key>.json
};

// The result of a replay: passed, or the step and time where it went wrong.
struct ScriptReport {
    bool passed = false;
    bool finished = false;
    std::string message;
    ScriptOutcome outcome = ScriptOutcome::Nothing;  // what the level reported
};

class InputScriptPlayer {
public:
    // Screen (canvas px) of an object's centre: the ui side knows rects, the physics
    // side colliders under the camera. The app gives one that knows both.
    using Resolver = std::function<Result<Vec2>(SceneObject& object)>;

    explicit InputScriptPlayer(InputScript script, Resolver resolver);
    ~InputScriptPlayer();
    InputScriptPlayer(const InputScriptPlayer&) = delete;
    InputScriptPlayer& operator=(const InputScriptPlayer&) = delete;

    // Instantiates the script's template (under `parent`) and starts the clock at 0.
    Result<void> Start(SceneObject* parent = nullptr);
    // Plays against an object already in the scene (its root for paths).
    void StartWith(SceneObject& root);
    // The level was built again: paths now resolve under `root`; the clock goes on.
    void Rebind(SceneObject& root) { root_ = &root; }

    // The game's outcome, as its result notices arrive.
    void NoteClear() { cleared_ = true; }
    void NoteWrong() { wrong_ = true; }

    // Steps the frame loop with 1/60 s until the script ends (or maxSeconds past its
    // last step), headless. The window instead lets its own loop run and polls Report().
    ScriptReport RunHeadless(double maxExtraSeconds = 30);
    const ScriptReport& Report() const { return report_; }
    bool Finished() const { return report_.finished; }
    double Elapsed() const { return elapsed_; }
    SceneObject* Root() const { return root_.Get(); }

    static constexpr float FIXED_DT = 1.0f / 60.0f;

private:
    struct Action;
    void Frame(float dt);
    void Fail(const ScriptStep& s, const std::string& why);
    void Finish(bool passed, std::string message);
    Result<Vec2> Resolve(const ScriptTarget& t);
    void StartStep(const ScriptStep& s);
    // The lowest finger id no gesture under way holds; the pool keeps it cheap however
    // many gestures overlap.
    int TakeFinger();
    void ReturnFingers(const Action& a);

    InputScript script_;
    Resolver resolver_;
    Ref<SceneObject> root_;
    bool started_ = false;
    Connection handler_;
    double elapsed_ = 0;
    bool firstFrame_ = true;
    size_t next_ = 0;
    std::vector<std::unique_ptr<Action>> actions_;
    std::vector<int> freeFingers_;  // a min-heap of ids below nextFinger_
    int nextFinger_ = 0;
    bool cleared_ = false, wrong_ = false;
    ScriptReport report_;
};

}  // namespace pelomir::platform
