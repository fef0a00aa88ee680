// Managers that the broadcast of discovery does not reach (another subnet): asked at the address
// the operator types, listed in the picker like any other, and asked at every discovery once
// they have answered.
#include "monitor/uMonitorCatraca.h"

#include "ui_uMonitorCatraca.h"

#include "dialogs/VEXA.FMX.DialogHelper.h"
#include "protocol/uManagerProtocol.h"
#include "protocol/uStringUtils.h"
#include "widgets/uBusyShield.h"

#include <QLineEdit>
#include <QSettings>

namespace {
const QString KnownAddressesKey = QStringLiteral("discovery/knownAddresses");
// Most recent first; an address not used for that long is dropped.
constexpr qsizetype CMaxKnownAddresses = 16;

// The addresses asked at every discovery: MONITOR_KNOWN_ADDRESSES (comma-separated) when set,
// else the setting.
QList<TManagerAddress> KnownManagerAddresses() {
    const QString fromEnvironment = qEnvironmentVariable("MONITOR_KNOWN_ADDRESSES");
    const QStringList texts = fromEnvironment.trimmed().isEmpty()
                                  ? QSettings().value(KnownAddressesKey).toStringList()
                                  : fromEnvironment.split(u',', Qt::SkipEmptyParts);
    QList<TManagerAddress> addresses;
    for (const QString &text : texts) {
        const std::optional<TManagerAddress> address = TManagerAddress::Parse(text);
        if (!address) {
            qWarning("Endereço de gerente conhecido ignorado: %s", qUtf8Printable(text));
        } else if (!addresses.contains(*address) && addresses.size() < CMaxKnownAddresses) {
            addresses.append(*address);
        }
    }
    return addresses;
}
} // namespace

void TfrmMonitorCatraca::SetupAddressDiscovery() {
    connect(ui->btnConectarPorEndereco, &TTextButton::clicked, this,
            &TfrmMonitorCatraca::btnConectarPorEnderecoClick);
    connect(ui->txtConectarPorEndereco, &TTextButton::clicked, this,
            &TfrmMonitorCatraca::btnConectarPorEnderecoClick);
    FMonitorManager->OnDiscoveryFailed = [this](QObject *ASender, const QString &AMessage) {
        monitorManagerDiscoveryFailed(ASender, AMessage);
    };
    FMonitorManager->SetKnownAddresses(KnownManagerAddresses());
}

void TfrmMonitorCatraca::btnConectarPorEnderecoClick() {
    ui->PopupMaisOpcoes->ClosePopup();
    const QPointer<TfrmMonitorCatraca> self(this);
    TDialogForm *form = TDialogBuilder::InputQuery(
        tr("Conectar por endereço"), {tr("Endereço do gerente")}, {FAddressTyped},
        [self](TModalResult AResult, const QStringList &AValues) {
            if (self && AResult == mrOk) {
                self->DiscoverManagersAtAddress(AValues.value(0));
            }
        });
    if (form == nullptr) {
        return;
    }
    QLineEdit *edit = form->FEdits.constFirst();
    edit->setObjectName(QStringLiteral("edtEnderecoGerente"));
    edit->setPlaceholderText(tr("nome ou IP"));
    edit->setToolTip(tr("Um nome ou um endereço IP, com a porta de descoberta se não for a "
                        "padrão: gerente.empresa.local, 10.20.0.5:45610, [2001:db8::5]:45610"));
    // Above this window, and gone with it.
    form->setParent(this, form->windowFlags());
    form->setWindowModality(Qt::WindowModal);
    form->ShowNonModal();
}

void TfrmMonitorCatraca::DiscoverManagersAtAddress(const QString &AText) {
    FAddressTyped = AText.trimmed();
    QString error;
    const std::optional<TManagerAddress> address = TManagerAddress::Parse(AText, &error);
    if (!address) {
        ShowError(error);
        return;
    }
    // As any change of manager: nothing of the one before stays, and the picker shows what
    // answers there.
    PrepareDiscovery({});
    // The operator waits for this answer: nothing else is started meanwhile.
    FBusyShield->Hold();
    FAddressAsked = *address;
    FAddressDiscovery = FMonitorManager->DiscoverManagersAt(
        {ManagerNames::ProfileGroup}, {ManagerNames::CommandProfile}, *address);
}

bool TfrmMonitorCatraca::AddressDiscoveryEnded(const QList<TTetheringManagerInfo> &AManagers) {
    if (!FAddressAsked || FMonitorManager->EventDiscovery() != FAddressDiscovery) {
        return false;
    }
    const TManagerAddress address = *std::exchange(FAddressAsked, std::nullopt);
    FBusyShield->Release();
    const bool answered =
        std::any_of(AManagers.cbegin(), AManagers.cend(), [](const TTetheringManagerInfo &AItem) {
            return TManagerAdvertisement::IsZelvoraManager(AItem.ManagerName);
        });
    if (answered) {
        RememberManagerAddress(address);
        return false;
    }
    ShowWarning(tr("Nenhum gerente respondeu em %1.").arg(DisplayLine(address.ToString())));
    ShowMainPage(TTabTransition::None);
    return true;
}

void TfrmMonitorCatraca::monitorManagerDiscoveryFailed(QObject *, const QString &AMessage) {
    if (!FAddressAsked || FMonitorManager->EventDiscovery() != FAddressDiscovery) {
        return;
    }
    FAddressAsked.reset();
    FBusyShield->Release();
    HideConnectingIndicator();
    ShowError(DisplayLine(AMessage));
}

void TfrmMonitorCatraca::RememberManagerAddress(const TManagerAddress &AAddress) {
    QSettings settings;
    QStringList texts = settings.value(KnownAddressesKey).toStringList();
    texts.removeAll(AAddress.ToString());
    texts.prepend(AAddress.ToString());
    settings.setValue(KnownAddressesKey, texts.mid(0, CMaxKnownAddresses));
    FMonitorManager->SetKnownAddresses(KnownManagerAddresses());
}
