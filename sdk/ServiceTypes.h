#pragma once

#include <string>
#include <vector>

namespace figura::sdk {

/// How an asynchronous service task ended.
struct TaskResult {
    enum class Status { Completed, Canceled, Faulted };
    Status status = Status::Completed;
    std::vector<std::string> errors; ///< faulted: one text per inner error
    [[nodiscard]] bool Ok() const { return status == Status::Completed; }
};

/// Answer of the analytics dependency check.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailableOther
};

[[nodiscard]] inline const char* DependencyStatusName(DependencyStatus s) {
    switch (s) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

} // namespace figura::sdk
