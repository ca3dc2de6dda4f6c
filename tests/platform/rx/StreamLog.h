/*
 * Turns stream signals into text items, so that a test can compare a whole run with one string.
 * Watch subscribes and appends values, errors and completion to items in the order they arrive;
 * Note lets a test put its own marks between them, and Text joins the items with spaces.
 */
#pragma once
// Records what a subscriber saw, as text: "1 2 C", "E:boom".
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rx/Rx.h"

namespace pelomir::testing {

// Needs a non-null pointer, as rethrowing a null one is undefined. Anything not derived from
// std::exception becomes "?".
inline std::string What(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "?";
    }
}

struct StreamLog {
    std::vector<std::string> items;
    template <class T>
    platform::rx::Disposable Watch(const platform::rx::Observable<T>& s) {
        // The handlers hold this, so the log must stay in place and outlive the subscription.
        return s.Subscribe([this](const T& v) { Add(v); }, [this](std::exception_ptr e) { items.push_back("E:" + What(e)); },
                           [this] { items.push_back("C"); });
    }
    template <class T>
    void Add(const T& v) {
        std::ostringstream os;
        if constexpr (std::is_same_v<T, platform::rx::Unit>)
            os << "U";
        else if constexpr (requires { v.size(); v.begin(); } && !std::is_convertible_v<T, std::string>) {
            os << "[";
            bool first = true;
            for (auto& x : v) {
                os << (first ? "" : ",") << x;
                first = false;
            }
            os << "]";
        } else
            os << v;
        items.push_back(os.str());
    }
    void Note(std::string s) { items.push_back(std::move(s)); }
    std::string Text() const {
        std::string s;
        for (auto& i : items) s += (s.empty() ? "" : " ") + i;
        return s;
    }
    void Clear() { items.clear(); }
};

}  // namespace pelomir::testing
