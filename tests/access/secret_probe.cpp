// Stands in for the monitor in scripts/check-secrets: stores an access key with the real store,
// or pairs with a manager on loopback and asks for the key's permissions. The key comes on
// standard input, so it never shows in a process list, and nothing here prints it.
//   secret_probe store               saves the key under USERPROFILE
//   secret_probe ask DISPLAY-NAME    prints the access mode the manager DISPLAY-NAME answers
#include "access/uDMAccessConfig.h"
#include "common/uErrors.h"
#include "protocol/uManagerProtocol.h"
#include "uSimTestPeer.h"

#include <QCoreApplication>
#include <QSignalSpy>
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

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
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
    } catch (const std::exception &error) {
        return Fail(ExceptionMessage(error));
    }
    return Fail(QStringLiteral("uso: secret_probe store | secret_probe ask NOME-DO-GERENTE"));
}
