#include "common/uThreading.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <exception>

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
    QMetaObject::invokeMethod(AContext, std::move(AWork), Qt::QueuedConnection);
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
    auto guard = std::shared_ptr<void>(nullptr, [state](void *) { state->Done.release(); });
    QMetaObject::invokeMethod(
        AContext,
        [state, guard, work = std::move(AWork)]() mutable {
            state->Ran = true;
            try {
                work();
            } catch (...) {
                state->Error = std::current_exception();
            }
            guard.reset();
        },
        Qt::QueuedConnection);
    guard.reset();
    state->Done.acquire();
    if (state->Error) {
        std::rethrow_exception(state->Error);
    }
    return state->Ran;
}

void TTask::Run(std::function<void()> AWork) {
    QThreadPool::globalInstance()->start(std::move(AWork));
}

void TTask::QueueAfter(int AMilliseconds, QObject *AContext, std::function<void()> AWork) {
    // The weak pointer is only read on the context's own thread, where it cannot die under us.
    QPointer<QObject> context(AContext);
    QObject *home = QCoreApplication::instance();
    Run([AMilliseconds, home, context, work = std::move(AWork)]() mutable {
        if (AMilliseconds > 0) {
            QThread::msleep(static_cast<unsigned long>(AMilliseconds));
        }
        QMetaObject::invokeMethod(
            home,
            [context, work = std::move(work)]() {
                if (context) {
                    work();
                }
            },
            Qt::QueuedConnection);
    });
}
