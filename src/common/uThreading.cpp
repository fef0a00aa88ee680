#include "common/uThreading.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <exception>
#include <mutex>

#if defined(__SANITIZE_THREAD__)
#define MONITOR_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MONITOR_THREAD_SANITIZER 1
#endif
#endif

namespace {
#ifdef MONITOR_THREAD_SANITIZER
// Qt's event queue, thread pool and QSemaphore synchronise in code that ThreadSanitizer does not
// see (Debian's Qt is not instrumented). Under it, every hand-off also passes this lock, so the
// order Qt already guarantees becomes visible. Other builds leave it out: held across a post, it
// makes the receiving thread wait and costs the link a fifth of its throughput.
std::recursive_mutex HandOffLock;

class THandOffHold {
public:
    THandOffHold()
        : FLock(HandOffLock) {}

private:
    std::lock_guard<std::recursive_mutex> FLock;
};
#else
class THandOffHold {
public:
    // User-provided, so that a holder is not an unused variable.
    THandOffHold() {}
};
#endif

void PassHandOff() {
    const THandOffHold hold;
}

// Work crossing to another thread. The receiving side passes the lock before it touches the work,
// to run it and to destroy it (a destructor's body runs before its members are destroyed).
class THandedWork {
public:
    explicit THandedWork(std::function<void()> AWork)
        : FWork(std::move(AWork)) {}
    THandedWork(const THandedWork &) = default;
    THandedWork(THandedWork &&) = default;
    THandedWork &operator=(const THandedWork &) = delete;
    THandedWork &operator=(THandedWork &&) = delete;
    ~THandedWork() { PassHandOff(); }

    void operator()() {
        PassHandOff();
        FWork();
    }

private:
    std::function<void()> FWork;
};
} // namespace

bool TThread::IsMainThread() {
    const auto *app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

void TThread::Queue(QObject *AContext, std::function<void()> AWork) {
    if (AContext == nullptr) {
        return;
    }
    if (QThread::currentThread() == AContext->thread()) {
        AWork();
        return;
    }
    Post(AContext, std::move(AWork));
}

void TThread::Post(QObject *AContext, std::function<void()> AWork) {
    if (AContext == nullptr) {
        return;
    }
    // Held until Qt has the work, so that the receiver cannot pass the lock before it is queued.
    const THandOffHold hold;
    QMetaObject::invokeMethod(AContext, THandedWork(std::move(AWork)), Qt::QueuedConnection);
}

bool TThread::Synchronize(QObject *AContext, std::function<void()> AWork) {
    if (AContext == nullptr) {
        return false;
    }
    if (QThread::currentThread() == AContext->thread()) {
        AWork();
        return true;
    }
    // A semaphore rather than a blocking connection: the context may die while we wait, and
    // then nobody would ever release a blocking call.
    struct TState {
        QSemaphore Done;
        std::exception_ptr Error;
        bool Ran = false;
    };
    auto state = std::make_shared<TState>();
    auto guard = std::shared_ptr<void>(nullptr, [state](void *) {
        PassHandOff();
        state->Done.release();
    });
    Post(AContext, [state, guard, work = std::move(AWork)]() mutable {
        state->Ran = true;
        try {
            work();
        } catch (...) {
            state->Error = std::current_exception();
        }
        guard.reset();
    });
    guard.reset();
    state->Done.acquire();
    PassHandOff();
    if (state->Error) {
        std::rethrow_exception(state->Error);
    }
    return state->Ran;
}

void TTask::QueueAfter(int AMilliseconds, QObject *AContext, std::function<void()> AWork) {
    if (AContext == nullptr) {
        return;
    }
    // A timer belongs to the thread that starts it: start it on the context's own.
    TThread::Queue(AContext, [AMilliseconds, AContext, work = std::move(AWork)]() mutable {
        QTimer::singleShot(AMilliseconds, AContext, std::move(work));
    });
}
