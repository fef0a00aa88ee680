// A generic Qt plugin that tst_monitorhistory loads into monitor-catracas (QT_QPA_GENERIC_PLUGINS)
// to stand in for the operator: once the manager picker lists a manager it clicks the first row,
// and from then on it reports on standard output every new last line of the log view:
//   shown <TAB> milliseconds since the epoch <TAB> the record's text
#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QGenericPlugin>
#include <QMouseEvent>
#include <QTextStream>
#include <QTimer>

namespace {

class TMonitorProbe : public QObject {
public:
    TMonitorProbe() {
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &TMonitorProbe::Look);
        timer->start(10);
    }

private:
    template <class T> static T *Find(const char *AName) {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible()) {
                if (auto *found = window->findChild<T *>(QLatin1String(AName))) {
                    return found;
                }
            }
        }
        return nullptr;
    }

    void Look() {
        auto *managers = Find<QAbstractItemView>("ListViewManagers");
        if (!FPicked && managers != nullptr && managers->isVisible() &&
            managers->model()->rowCount() > 0) {
            FPicked = true;
            const QPoint at = managers->visualRect(managers->model()->index(0, 0)).center();
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent click(type, at, managers->viewport()->mapToGlobal(at), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                  Qt::NoModifier);
                QCoreApplication::sendEvent(managers->viewport(), &click);
            }
        }
        auto *memo = Find<QAbstractItemView>("Memo1");
        if (memo == nullptr || memo->model()->rowCount() == 0) {
            return;
        }
        const QAbstractItemModel *lines = memo->model();
        // The record's text alone (TLogLinesModel::TextRole).
        const QString last = lines->index(lines->rowCount() - 1, 0).data(Qt::UserRole).toString();
        if (last != FLast) {
            FLast = last;
            QTextStream(stdout) << "shown\t" << QDateTime::currentMSecsSinceEpoch() << '\t' << last
                                << Qt::endl;
        }
    }

    bool FPicked = false;
    QString FLast;
};

} // namespace

class TMonitorProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "monitorprobe.json")

public:
    QObject *create(const QString &, const QString &) override { return new TMonitorProbe(); }
};

#include "MonitorProbe.moc"
