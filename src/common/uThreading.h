#pragma once

#include <QObject>
#include <functional>

// Hand-over of work between background threads and the user-interface thread.
class TThread {
public:
    static bool IsMainThread();

    // Runs AWork on AContext's thread: at once when already there, otherwise queued. Work queued
    // for a context that is destroyed before it runs is dropped.
    static void Queue(QObject *AContext, std::function<void()> AWork);

    // Runs AWork later on AContext's thread, always through its event queue, in order with every
    // other work posted to it. Dropped when AContext is destroyed before it runs.
    static void Post(QObject *AContext, std::function<void()> AWork);

    // Runs AWork on AContext's thread and waits for it. An exception AWork throws is rethrown in
    // the caller. Returns false, without running AWork, when AContext is gone before it runs.
    static bool Synchronize(QObject *AContext, std::function<void()> AWork);
};

// Work for later.
class TTask {
public:
    // Runs AWork on AContext's thread once AMilliseconds have passed, from a timer of that
    // thread: no thread sleeps meanwhile. Dropped when AContext is destroyed before it runs.
    static void QueueAfter(int AMilliseconds, QObject *AContext, std::function<void()> AWork);
};
