#pragma once
// A coroutine's pause that also ends when its owner goes.
#include <QObject>
#include <QTimer>
#include <chrono>
#include <coroutine>
#include <memory>
#include <utility>

namespace core {

// A wait of `delay` that also ends when `owner` goes: its timer is the owner's child, so the
// owner's destruction resumes the waiting coroutine (which then finds its guard empty) instead of
// leaving its frame suspended for good once no event loop runs. No owner, no wait.
struct OwnedDelay final
{
    QObject *owner;
    std::chrono::milliseconds delay;

    bool await_ready() const noexcept { return owner == nullptr; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        auto *timer = new QTimer(owner);
        timer->setSingleShot(true);
        auto resumed = std::make_shared<bool>(false);
        const auto resumeOnce = [waiting, resumed] {
            if (!std::exchange(*resumed, true))
                waiting.resume();
        };
        QObject::connect(timer, &QTimer::timeout, timer, [timer, resumeOnce] {
            timer->deleteLater();
            resumeOnce();
        });
        QObject::connect(timer, &QObject::destroyed, timer, resumeOnce);
        timer->start(delay);
    }
    void await_resume() const noexcept { }
};

} // namespace core
