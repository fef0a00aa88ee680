#include "support/TestSupport.h"

std::shared_ptr<TRecordingDialogService> TRecordingDialogService::Install() {
    auto service = std::make_shared<TRecordingDialogService>();
    auto &registry = TPlatformServices::Current();
    registry.AddPlatformService<IFMXDialogService>(service);
    registry.AddPlatformService<IFMXDialogServiceSync>(service);
    return service;
}

bool TRecordingDialogService::ExecuteOpenDialog(TOpenDialog &ADialog) {
    OpenDialogs << ADialog;
    if (NextOpenFileName.isEmpty()) {
        return false;
    }
    ADialog.FileName = NextOpenFileName;
    ADialog.Files = QStringList{NextOpenFileName};
    return true;
}

void TRecordingDialogService::ShowMessageSync(const QString &AMessage) {
    Messages << TMessage{AMessage, mtCustom};
}

TModalResult TRecordingDialogService::MessageDialogSync(const QString &AMessage,
                                                        TMsgDlgType ADialogType, TMsgDlgButtons,
                                                        TMsgDlgBtn, int) {
    Messages << TMessage{AMessage, ADialogType};
    return NextResult;
}

bool TRecordingDialogService::InputQuerySync(const QString &, const QStringList &, QStringList &) {
    return NextResult == mrOk;
}

TTemporaryProfile::TTemporaryProfile()
    : FPrevious(qgetenv("USERPROFILE")) {
    qputenv("USERPROFILE", FFolder.path().toUtf8());
}

TTemporaryProfile::~TTemporaryProfile() {
    qputenv("USERPROFILE", FPrevious);
}
