// A generic Qt plugin that tst_startup loads into monitor-catracas (QT_QPA_GENERIC_PLUGINS): it
// reports on standard output what the program shows and answers it, so that the real start-up
// runs to its end with nobody at the screen.
//   message <TAB> caption <TAB> text <TAB> top-level classes   then presses "OK"
//   window <TAB> class <TAB> caption                            then closes the window
#include <QApplication>
#include <QGenericPlugin>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

namespace {

class TStartupProbe : public QObject {
public:
    TStartupProbe() {
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &TStartupProbe::Look);
        timer->start(20);
    }

private:
    void Look() {
        QTextStream out(stdout);
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (!window->isVisible() || FAnswered.contains(window)) {
                continue;
            }
            FAnswered.insert(window);
            if (window->objectName() == QLatin1String("frmMessageDialog")) {
                QStringList classes;
                for (const QWidget *other : windows) {
                    classes << QLatin1String(other->metaObject()->className());
                }
                const auto *text = window->findChild<QLabel *>(QStringLiteral("lblMessage"));
                out << "message\t" << window->windowTitle() << '\t'
                    << (text != nullptr ? text->text() : QString()) << '\t'
                    << classes.join(QLatin1Char(',')) << Qt::endl;
                if (auto *ok = window->findChild<QPushButton *>(QStringLiteral("mbOK"))) {
                    ok->click();
                }
            } else if (window->isWindow() && window->windowType() == Qt::Window) {
                out << "window\t" << window->metaObject()->className() << '\t'
                    << window->windowTitle() << Qt::endl;
                window->close();
            }
        }
    }

    QSet<QWidget *> FAnswered;
};

} // namespace

class TStartupProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "startupprobe.json")

public:
    QObject *create(const QString &, const QString &) override { return new TStartupProbe(); }
};

#include "StartupProbe.moc"
