// Stands in for the monitor in scripts/check-secrets: stores an access key with the real store,
// pairs with a manager on loopback and asks for the key's permissions, or runs the real monitor
// window with the key until its history holds records and commands. The key comes on standard
// input, so it never shows in a process list, and nothing here prints it.
//   secret_probe store                saves the key under USERPROFILE
//   secret_probe ask DISPLAY-NAME     prints the access mode the manager DISPLAY-NAME answers
//   secret_probe monitor DISPLAY-NAME the monitor window paired with DISPLAY-NAME receives
//                                     records, sends a command and the settings, and closes;
//                                     prints where its history is
#include "access/uDMAccessConfig.h"
#include "app/uApplication.h"
#include "common/uErrors.h"
#include "monitor/uLogMemo.h"
#include "monitor/uMonitorCatraca.h"
#include "protocol/uManagerProtocol.h"
#include "uSimTestPeer.h"
#include "widgets/uListView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTextStream>

namespace {

int Fail(const QString &AMessage) {
    QTextStream(stderr) << "secret_probe: " << AMessage << Qt::endl;
    return 1;
}

int Store(const QString &AKey) {
    TDMAccessConfig store;
    store.SaveMONITOR_ACCESS_CONFIG(AKey);
    if (store.ReadStoredAccessKey() != AKey) {
        return Fail(QStringLiteral("a chave gravada não volta igual"));
    }
    QTextStream(stdout) << "chave gravada em " << TDMAccessConfig::DatabaseFileName() << Qt::endl;
    return 0;
}

int Ask(const QString &AKey, const QString &ADisplayName) {
    TSimTestMonitor monitor;
    QSignalSpy ended(&monitor.Manager, &TTetheringManager::EndManagersDiscovery);
    monitor.Manager.DiscoverManagersFiltered({ManagerNames::ProfileGroup},
                                             {ManagerNames::CommandProfile}, {}, 1500);
    if (!ended.wait(10000)) {
        return Fail(QStringLiteral("a descoberta não terminou"));
    }
    const TTetheringManagerInfo manager =
        FindByDisplayName(monitor.Manager.RemoteManagers(), ADisplayName);
    if (manager.ManagerIdentifier.isEmpty()) {
        return Fail(QStringLiteral("gerente \"%1\" não encontrado").arg(ADisplayName));
    }
    if (!monitor.PairAndConnect(manager)) {
        return Fail(QStringLiteral("pareamento falhou"));
    }
    if (!monitor.Send(TManagerRequest::GetAccessKeyPermissions(monitor.Profile.Identifier(), AKey))
             .Executed()) {
        return Fail(QStringLiteral("o pedido de permissões não foi confirmado"));
    }
    const QString mode =
        monitor.WaitForReply(TRequestPayload::ReplyOf(ManagerCommands::GetAccessKeyPermissions));
    if (mode.isNull()) {
        return Fail(QStringLiteral("sem resposta de permissões"));
    }
    QTextStream(stdout) << "modo de acesso: " << mode << Qt::endl;
    return 0;
}

// The real window, driven as the operator would drive it; its history is the file to look at.
int Monitor(const QString &AKey, const QString &ADisplayName) {
    DMAccessConfig = new TDMAccessConfig();
    auto *window = new TfrmMonitorCatraca();
    frmMonitorCatraca = window;
    TMonitorApplication::Instance()->SetMainForm(window);
    window->SetAccessKey(AKey);
    window->show();
    const auto find = [window](const char *AName) {
        return window->findChild<QWidget *>(QLatin1String(AName));
    };
    auto *managers = static_cast<TListView *>(find("ListViewManagers"));
    int row = -1;
    const auto listed = [&] {
        for (int index = 0; index < managers->Count(); ++index) {
            if (managers->Item(index).Text(QStringLiteral("txtManagerText")) == ADisplayName) {
                row = index;
            }
        }
        return row >= 0 && !find("LayoutAniIndicatorConectar")->isVisible();
    };
    if (!QTest::qWaitFor(listed, 15000)) {
        return Fail(QStringLiteral("gerente \"%1\" não listado").arg(ADisplayName));
    }
    const QModelIndex index = managers->model()->index(row, 0);
    QTest::mouseClick(managers->viewport(), Qt::LeftButton, {},
                      managers->visualRect(index).center());
    auto *mode = static_cast<QLabel *>(find("lblModoAcesso"));
    auto *memo = static_cast<TLogMemo *>(find("Memo1"));
    if (!QTest::qWaitFor(
            [&] {
                return mode->text() == QLatin1String("Administrador") && memo->LineCount() >= 3;
            },
            15000)) {
        return Fail(QStringLiteral("o monitor não recebeu registros como administrador"));
    }
    THistoryJournal *journal = window->HistoryJournal();
    const QString history = journal->FileName();
    window->rectAtualizarEquipamentosClick();
    window->txtEnviarConfiguracoesClick();
    if (!QTest::qWaitFor([&] { return !find("BusyShield")->isVisible(); }, 15000) ||
        !journal->WaitForWritten()) {
        return Fail(QStringLiteral("o histórico não foi gravado"));
    }
    delete window;
    frmMonitorCatraca = nullptr;
    QTextStream(stdout) << "histórico em " << history << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    TMonitorApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QTextStream input(stdin);
    const QString key = input.readLine();
    if (key.isEmpty()) {
        return Fail(QStringLiteral("a chave vem na entrada padrão"));
    }
    try {
        if (arguments == QStringList{QStringLiteral("store")}) {
            return Store(key);
        }
        if (arguments.size() == 2 && arguments.first() == QStringLiteral("ask")) {
            return Ask(key, arguments.at(1));
        }
        if (arguments.size() == 2 && arguments.first() == QStringLiteral("monitor")) {
            return Monitor(key, arguments.at(1));
        }
    } catch (const std::exception &error) {
        return Fail(ExceptionMessage(error));
    }
    return Fail(QStringLiteral("uso: secret_probe store | secret_probe ask NOME-DO-GERENTE | "
                               "secret_probe monitor NOME-DO-GERENTE"));
}
