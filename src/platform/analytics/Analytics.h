#pragma once
// The analytics service: custom events with a title and a text-to-text parameter map.
// On phones a published SDK sits behind AnalyticsService; the desktop appends JSON
// lines to a file; tests capture events in memory. Nothing comes back to the game, and
// a sink that fails only logs.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelomir::platform {

// Keys are unique; the order is the order the sender gave.
using AnalyticsParams = std::vector<std::pair<std::string, std::string>>;

struct AnalyticsEvent {
    std::string title;
    AnalyticsParams params;
    bool operator==(const AnalyticsEvent&) const = default;
};

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void CustomEvent(std::string_view title, const AnalyticsParams& params) = 0;
};

// The service of the current Context. Until one is installed events are dropped with a
// debug line (a build without a service, like the service's SDK when it is offline).
class Analytics {
public:
    static void Install(std::shared_ptr<AnalyticsService> service);
    static std::shared_ptr<AnalyticsService> Installed();
    static void CustomEvent(std::string_view title, const AnalyticsParams& params);
};

// Desktop sink: one JSON object per line, {"t": UTC ms, "event": title, "params": {...}}
// with the parameters in the order sent.
class JsonLinesAnalytics final : public AnalyticsService {
public:
    explicit JsonLinesAnalytics(std::filesystem::path file);
    ~JsonLinesAnalytics() override;
    void CustomEvent(std::string_view title, const AnalyticsParams& params) override;
    const std::filesystem::path& File() const { return file_; }

private:
    struct Out;
    std::filesystem::path file_;
    std::mutex mutex_;
    std::unique_ptr<Out> out_;
};

// Test sink: keeps every event.
class AnalyticsCapture final : public AnalyticsService {
public:
    void CustomEvent(std::string_view title, const AnalyticsParams& params) override;
    std::vector<AnalyticsEvent> Events() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<AnalyticsEvent> events_;
};

}  // namespace pelomir::platform
