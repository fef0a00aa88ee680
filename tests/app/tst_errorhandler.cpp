/*
 * Checks how the program's error handling and threading helpers are expected to behave. An
 * exception that escapes a click handler, a queued call or a timer must reach the recording dialog
 * service as one error message, and the program must keep running. TThread::Synchronize must
 * rethrow on the waiting thread, and TThread::Queue must run at once when called on the UI thread.
 * TTask::QueueAfter and TThread::Post must run work on the context's thread and drop work whose
 * context has died. Each test builds its own objects and threads, and it stops those threads with
 * quit and wait.
 */
#include "common/uErrors.h"
#include "common/uThreading.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <memory>

class TestErrorHandler : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The three rows reach user code through the three ways an event loop calls it: a signal from
    // a click, a queued invokeMethod and a zero-delay timer.
    void escapingErrorIsShownAndTheProgramGoesOn_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("button click") << "click";
        QTest::newRow("queued work") << "queued";
        QTest::newRow("timer") << "timer";
    }
    void escapingErrorIsShownAndTheProgramGoesOn() {
        QFETCH(QString, route);
        // The service is installed before anything fails, so the error is recorded in Messages
        // instead of being shown as a modal dialog.
        auto dialogs = TRecordingDialogService::Install();
        QPushButton button(QStringLiteral("Falhar"));
        int handled = 0;
        QObject::connect(&button, &QPushButton::clicked, [&] {
            ++handled;
            // The exception is thrown inside a slot, so it escapes into Qt's event dispatch and
            // not into the test.
            throw Exception(QStringLiteral("Falha de teste"));
        });
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));

        // This is a standard-library exception rather than the program's Exception, so both kinds
        // are covered; its what() text is the expected message text.
        const auto fail = [] { throw std::runtime_error("falha de biblioteca"); };
        if (route == "click") {
            QTest::mouseClick(&button, Qt::LeftButton);
        } else if (route == "queued") {
            QMetaObject::invokeMethod(&button, fail, Qt::QueuedConnection);
        } else {
            QTimer::singleShot(0, &button, fail);
        }
        // QTRY is needed because the queued and timer routes only fire on a later turn of the
        // event loop.
        QTRY_COMPARE(dialogs->Messages.size(), 1);
        QCOMPARE(dialogs->Messages.first().Type, mtError);
        QCOMPARE(dialogs->Messages.first().Text, route == "click"
                                                     ? QStringLiteral("Falha de teste")
                                                     : QStringLiteral("falha de biblioteca"));

        // The program goes on: the same control still works afterwards.
        if (route == "click") {
            // After a second click, handled must reach 2 and a second message must be recorded.
            // This shows that the first throw broke neither the connection nor the loop.
            QTest::mouseClick(&button, Qt::LeftButton);
            QTRY_COMPARE(handled, 2);
            QCOMPARE(dialogs->Messages.size(), 2);
        }
    }

    void synchronizeRethrowsOnTheWaitingThread() {
        QString caught;
        // The lambda runs on a thread with no event loop of its own. Synchronize blocks it until
        // the UI thread has run the call, and the Exception raised there is expected back here
        // with its message.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            try {
                TThread::Synchronize(qApp, [] { throw Exception(QStringLiteral("no UI")); });
            } catch (const Exception &error) {
                caught = error.Message();
            }
        }));
        worker->start();
        // QTRY keeps the main event loop turning, which the UI-side call needs in order to run. A
        // plain worker->wait() here would block that loop.
        QTRY_VERIFY(worker->isFinished());
        QCOMPARE(caught, QStringLiteral("no UI"));
    }

    void queueRunsAtOnceOnTheUiThreadAndDropsWorkOfDeadContexts() {
        bool ran = false;
        // Queue is called on the UI thread itself, so the work is expected to run synchronously.
        TThread::Queue(qApp, [&] { ran = true; });
        QVERIFY(ran); // no event loop turn needed

        int late = 0;
        auto context = std::make_unique<QObject>();
        // The work is scheduled 50 ms out and its context is destroyed straight away. After a 200
        // ms wait, late must still be 0.
        TTask::QueueAfter(50, context.get(), [&] { ++late; });
        context.reset();
        QTest::qWait(200);
        QCOMPARE(late, 0);
    }

    void queueAfterWaitsOnATimerOfTheContextsThread() {
        QThread loop;
        loop.start();
        auto context = std::make_unique<QObject>();
        context->moveToThread(&loop);
        // Read here while the loop's thread writes it.
        std::atomic<QThread *> ranOn = nullptr;
        QElapsedTimer clock;
        clock.start();
        // The delay is 150 ms; the check below accepts 140 ms or more, which leaves 10 ms for
        // timer slack.
        TTask::QueueAfter(150, context.get(), [&ranOn] { ranOn = QThread::currentThread(); });
        // Nothing sleeps on a pool thread for the wait.
        QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
        QTRY_VERIFY(ranOn.load() != nullptr);
        QVERIFY2(clock.elapsed() >= 140, qPrintable(QString::number(clock.elapsed())));
        // The work must have run on the loop's own thread, not on the UI thread or a pool thread.
        QCOMPARE(ranOn.load(), &loop);
        // The context belongs to loop's thread, so it is destroyed there, through Synchronize,
        // before that thread stops.
        QVERIFY(TThread::Synchronize(context.get(), [&context] { context.reset(); }));
        loop.quit();
        loop.wait();
    }

    void postRunsInOrderOnTheContextsThreadAndDropsWorkOfDeadContexts() {
        QThread loop;
        loop.start();
        auto *context = new QObject;
        context->moveToThread(&loop);

        QList<int> order;
        QSet<QThread *> ranOn;
        for (int i = 0; i < 200; ++i) {
            TThread::Post(context, [&, i] {
                order.append(i);
                ranOn.insert(QThread::currentThread());
            });
        }
        // This call is posted to the same context after the 200 posts. Once it returns, the test
        // expects every earlier post to have run, in order.
        QVERIFY(TThread::Synchronize(context, [] {})); // queued behind the posted work
        QCOMPARE(order.size(), 200);
        QVERIFY(std::is_sorted(order.cbegin(), order.cend()));
        QCOMPARE(ranOn, QSet<QThread *>{&loop});

        // Work still queued when its context dies is destroyed without running.
        auto token = std::make_shared<int>(0);
        // On the context's thread, work is posted and then the context is deleted before the loop
        // can reach that work.
        QVERIFY(TThread::Synchronize(context, [&] {
            TThread::Post(context, [token] { ++*token; });
            delete context;
        }));
        // A use_count of 1 means the posted lambda's copy of token was released. A value of 0
        // means the lambda never ran.
        QTRY_COMPARE(token.use_count(), 1);
        QCOMPARE(*token, 0);
        loop.quit();
        loop.wait();
    }
};

MONITOR_TEST_MAIN(TestErrorHandler)
#include "tst_errorhandler.moc"
