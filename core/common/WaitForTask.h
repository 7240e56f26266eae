// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace brevito {

// Runs a task to its end in a nested event loop on the calling thread (a worker
// whose blocking operations are built from tasks), returning its result or
// throwing its exception. Never on a thread whose events the task waits for
// from elsewhere.
template <typename T> T waitForTask(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr failure;
    auto finished = [](QCoro::Task<T> task, std::optional<T> &result, std::exception_ptr &failure) -> QCoro::Task<> {
        try {
            result.emplace(co_await task);
        } catch (...) {
            failure = std::current_exception();
        }
    }(std::move(task), result, failure);
    // A task that throws past waitFor leaves it waiting forever, so nothing does.
    QCoro::waitFor(finished);
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

} // namespace brevito
