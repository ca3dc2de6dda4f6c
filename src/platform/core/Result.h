#pragma once
// Expected failures of loaders and I/O travel as values; fixed messages that an
// operation "fails with" are thrown as pelomir::Error.
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace pelomir {

// An exception carrying exactly the text the game shows or logs.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Failure {
    std::string message;
};

inline Failure Fail(std::string message) { return Failure{std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure f) : v_(std::in_place_index<1>, std::move(f)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return Checked(); }
    const T& value() const& { return const_cast<Result*>(this)->Checked(); }
    T&& value() && { return std::move(Checked()); }
    T* operator->() { return &Checked(); }
    T& operator*() { return Checked(); }
    const std::string& error() const { return std::get<1>(v_).message; }
    Failure failure() const { return std::get<1>(v_); }
    T value_or(T other) const { return ok() ? std::get<0>(v_) : std::move(other); }

private:
    T& Checked() {
        if (!ok()) throw Error("Result has no value: " + std::get<1>(v_).message);
        return std::get<0>(v_);
    }
    std::variant<T, Failure> v_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure f) : failed_(true), f_(std::move(f)) {}
    static Result Ok() { return {}; }
    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return f_.message; }
    Failure failure() const { return f_; }

private:
    bool failed_ = false;
    Failure f_;
};

}  // namespace pelomir

// Returns the failure of an expression yielding Result<...> from the enclosing function.
#define PELOMIR_TRY(expr)                                  \
    do {                                                   \
        auto pelomir_try_r_ = (expr);                      \
        if (!pelomir_try_r_.ok()) return pelomir_try_r_.failure(); \
    } while (0)
