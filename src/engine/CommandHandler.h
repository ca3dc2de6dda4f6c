#pragma once
// The command queue: decides when a node's run starts. A command is a stream of unit
// values with a title. Commands go to numbered queues; a queue runs one command at a
// time in order, and an ExecuteType says what happens to a command that arrives while
// its queue is busy. State lives in the Context and outlives scene and level changes.
// Main thread only; a queue starts its next command inside the call that changed it.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rx/Disposable.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Subjects.h"

namespace pelomir {

enum class ExecuteType : int32_t {
    DontExecuteWhenActionExist = 0,         // dropped if the queue holds any command
    AddToQueue = 1,                         // appended
    AddToQueueAsFirst = 2,                  // right behind the running head
    CancelCurrentAndAddToQueueAsFirst = 3,  // cancels the head and starts at once
    FreeAction = 4,                         // starts at once, outside the queue
    WaitForAllActionDone = 5,               // starts in the first frame every queue is empty
};

class CommandHandler {
public:
    using Stream = platform::rx::Observable<platform::rx::Unit>;

    struct CommandStartMessage {
        std::string CommandTitle;
        int32_t CommandLine = 0;
    };
    struct CommandCompleteMessage {
        std::string CommandTitle;
        int32_t CommandLine = 0;
    };

    // One admitted command: the stream the queue subscribes (already wrapped with the
    // queue's bookkeeping) and its title. `serial` tells equal streams apart.
    struct QueuedCommand {
        uint64_t serial = 0;
        std::string title;
        Stream stream;
    };

    // A list that reports additions and removals. Entry 0 is running or next.
    class CommandList {
    public:
        struct Change {
            size_t index = 0;
            uint64_t serial = 0;
            bool completed = false;  // removals: the command completed (not cancelled or failed)
            std::string title;       // removals
        };
        size_t Count() const { return items_.size(); }
        const QueuedCommand& operator[](size_t i) const { return items_[i]; }
        void Add(QueuedCommand c);
        void Insert(size_t index, QueuedCommand c);
        // Removes the entry with this serial, if present.
        bool Remove(uint64_t serial, bool completed);
        const platform::rx::Observable<Change>& ObserveAdd() const { return added_.AsObservable(); }
        const platform::rx::Observable<Change>& ObserveRemove() const { return removed_.AsObservable(); }

    private:
        std::vector<QueuedCommand> items_;
        platform::rx::Subject<Change> added_;
        platform::rx::Subject<Change> removed_;
    };

    struct CommandQueueProperty {
        int32_t index = 0;
        CommandList ActionQueue;
        platform::rx::ObservableValue<bool> suspend{false};
        // Subscriptions of the commands this queue started.
        platform::rx::CompositeDisposable cd;
        // Serial of the head that is subscribed (0: none), so a head never runs twice.
        uint64_t runningSerial = 0;
    };

    // Submits a command (the node controller's only way to run).
    static void ExecuteCommand(Stream observable, ExecuteType executeType, std::string CommandTitle,
                               int32_t QueueLine);
    // Submits to the first queue, in creation order, that is empty and not suspended;
    // with none, to the largest index plus 1 (0 when no queue exists).
    static void ExecuteCommandInFreeQueue(Stream observable, ExecuteType executeType,
                                          std::string CommandTitle);
    static void CreateQueue(int32_t i);
    static void Suspend(int32_t QueueLine);
    static void Resume(int32_t QueueLine);
    // Runs `observable` instead of any command with this title. A second registration
    // runs both, side by side, pairwise.
    static void AddReplacementCommand(const std::string& ID, Stream observable);
    static void DropReplacementCommand(const std::string& ID, const Stream& observable = {});
    // The min(i, size) most recent titles, most recent first, joined with " <- ".
    static std::string GetRecentCommandMessage(int i);
    static void OnError(std::string_view Message, bool FromCommand);

    // Inspection.
    static const std::map<int32_t, std::unique_ptr<CommandQueueProperty>>& ActionQueueDic();
    static CommandQueueProperty* FindQueue(int32_t i);
    // Titles of started commands, most recent at the back (bounded: only the last few are read).
    static const std::deque<std::string>& CommandStack();
    static const std::map<std::string, Stream, std::less<>>& ReplaceCommandDic();
    static constexpr size_t COMMAND_STACK_LIMIT = 64;
};

}  // namespace pelomir
