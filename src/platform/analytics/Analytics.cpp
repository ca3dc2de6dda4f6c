#include "platform/analytics/Analytics.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Context.h"
#include "platform/core/JsonText.h"
#include "platform/device/DeviceInfo.h"
#include "platform/log/Log.h"

namespace pelomir::platform {
namespace {
struct AnalyticsState {
    std::shared_ptr<AnalyticsService> service;
};
}  // namespace

void Analytics::Install(std::shared_ptr<AnalyticsService> service) {
    Context::Current().Service<AnalyticsState>().service = std::move(service);
}

std::shared_ptr<AnalyticsService> Analytics::Installed() { return Context::Current().Service<AnalyticsState>().service; }

void Analytics::CustomEvent(std::string_view title, const AnalyticsParams& params) {
    auto service = Installed();
    if (!service) {
        LogDebug("analytics", "no analytics service; dropped \"{}\"", title);
        return;
    }
    try {
        service->CustomEvent(title, params);
    } catch (const std::exception& e) {
        LogWarn("analytics", "event \"{}\" not sent: {}", title, e.what());
    }
}

struct JsonLinesAnalytics::Out {
    std::ofstream stream;
};

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file) : file_(std::move(file)), out_(std::make_unique<Out>()) {}
JsonLinesAnalytics::~JsonLinesAnalytics() = default;

void JsonLinesAnalytics::CustomEvent(std::string_view title, const AnalyticsParams& params) {
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    for (const auto& [k, v] : params) p[k] = v;
    int64_t now = Context::CurrentOrNull() ? DeviceInfo::Current().UtcNowMs() : 0;
    nlohmann::ordered_json line = {{"t", now}, {"event", std::string(title)}, {"params", std::move(p)}};
    // Texts come from the game; invalid UTF-8 is replaced rather than lost as an exception.
    std::string text = DumpJsonReplacingInvalid(line);
    std::lock_guard lock(mutex_);
    auto& out = out_->stream;
    if (!out.is_open()) {
        std::error_code ec;
        std::filesystem::create_directories(file_.parent_path(), ec);
        out.open(file_, std::ios::app | std::ios::binary);
    }
    out << text << '\n';
    out.flush();
    if (!out) {
        LogWarn("analytics", "{}: cannot append event \"{}\"", file_.string(), title);
        out.close();
        out.clear();
    }
}

void AnalyticsCapture::CustomEvent(std::string_view title, const AnalyticsParams& params) {
    std::lock_guard lock(mutex_);
    events_.push_back({std::string(title), params});
}

std::vector<AnalyticsEvent> AnalyticsCapture::Events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

void AnalyticsCapture::Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

}  // namespace pelomir::platform
