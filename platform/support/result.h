// A value or the reason there is none: what the platform's readers return
// instead of throwing or logging.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace platform {

struct Failure {
    std::string reason;
};

template <typename T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Failure failure) : state_(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    T &value() & { return std::get<T>(state_); }
    const T &value() const & { return std::get<T>(state_); }
    T &&value() && { return std::get<T>(std::move(state_)); }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }

    const std::string &reason() const { return std::get<Failure>(state_).reason; }

private:
    std::variant<T, Failure> state_;
};

}  // namespace platform
