/*
 * Test helpers that keep tests from touching the operator's dialogs, profile or settings.
 * TRecordingDialogService registers itself as the platform dialog service, logs each message and
 * open dialog, and answers from NextOpenFileName and NextResult. TTemporaryProfile points
 * USERPROFILE and the settings paths at a temporary folder and restores them when destroyed. On
 * Linux, TScratchMount and FillDisk let a test run out of space or make a folder read-only.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>
#endif

std::shared_ptr<TRecordingDialogService> TRecordingDialogService::Install() {
    auto service = std::make_shared<TRecordingDialogService>();
    auto &registry = TPlatformServices::Current();
    // One object serves both interfaces, so synchronous and asynchronous calls record into the
    // same lists.
    registry.AddPlatformService<IFMXDialogService>(service);
    registry.AddPlatformService<IFMXDialogServiceSync>(service);
    return service;
}

bool TRecordingDialogService::ExecuteOpenDialog(TOpenDialog &ADialog) {
    OpenDialogs << ADialog;
    // The dialog is recorded even when the scripted answer is a cancel.
    if (NextOpenFileName.isEmpty()) {
        return false;
    }
    ADialog.FileName = NextOpenFileName;
    ADialog.Files = QStringList{NextOpenFileName};
    return true;
}

void TRecordingDialogService::ShowMessageSync(const QString &AMessage) {
    // ShowMessageSync carries no dialog type, so it is recorded as mtCustom.
    Messages << TMessage{AMessage, mtCustom};
}

TModalResult TRecordingDialogService::MessageDialogSync(const QString &AMessage,
                                                        TMsgDlgType ADialogType, TMsgDlgButtons,
                                                        TMsgDlgBtn, int) {
    Messages << TMessage{AMessage, ADialogType};
    // The same NextResult answers every message until the test changes it.
    return NextResult;
}

bool TRecordingDialogService::InputQuerySync(const QString &, const QStringList &, QStringList &) {
    return NextResult == mrOk;
}

namespace {
// Where QSettings and the programs a test starts keep the user's settings.
void UseSettingsFolder(const QString &AFolder) {
    qputenv("XDG_CONFIG_HOME", AFolder.toUtf8());
    // Both formats are redirected, so settings in either format land under AFolder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, AFolder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, AFolder);
}
} // namespace

TTemporaryProfile::TTemporaryProfile()
    : FPrevious(qgetenv("USERPROFILE"))
    , FPreviousSettings(qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + "/.config")) {
    qputenv("USERPROFILE", FFolder.path().toUtf8());
    // What the code under test remembers (managers, addresses, switches) starts empty for every
    // test and never reaches the user's own settings.
    UseSettingsFolder(SettingsPath());
}

TTemporaryProfile::~TTemporaryProfile() {
    qputenv("USERPROFILE", FPrevious);
    UseSettingsFolder(FPreviousSettings);
}

QByteArray FileBytes(const QString &AFileName) {
    QFile file(AFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WhenModalOpens(const std::function<void(QWidget *)> &AAction) {
    // A zero timeout runs once the event loop spins, which happens inside the modal's own loop.
    // QTRY then polls for up to 5 seconds.
    QTimer::singleShot(0, qApp, [AAction] {
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() != nullptr, 5000);
        AAction(QApplication::activeModalWidget());
    });
    // Hiding the window ends its modal loop, so the test returns and fails instead of hanging.
    QTimer::singleShot(10000, qApp, [] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            modal->hide();
        }
    });
}

#ifdef Q_OS_LINUX
TScratchMount::TScratchMount(const QString &APath, int ASizeKiB)
    : FPath(APath.toLocal8Bit()) {
    // FMounted stays false, so the destructor unmounts nothing.
    if (::geteuid() != 0) {
        FError = QStringLiteral("mounting a tmpfs needs root");
        return;
    }
    // For ASizeKiB 64 the options are "size=64k,mode=0755".
    const QByteArray options = "size=" + QByteArray::number(ASizeKiB) + "k,mode=0755";
    if (::mount("tmpfs", FPath.constData(), "tmpfs", 0, options.constData()) != 0) {
        FError = QStringLiteral("mount failed: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    FMounted = true;
}

TScratchMount::~TScratchMount() {
    // MNT_DETACH unmounts lazily, even while files under FPath are still open.
    if (FMounted) {
        ::umount2(FPath.constData(), MNT_DETACH);
    }
}

bool TScratchMount::SetReadOnly(bool AReadOnly) {
    // A remount keeps the same tmpfs and its files. Passing false clears MS_RDONLY and makes it
    // writable again.
    const unsigned long flags = MS_REMOUNT | (AReadOnly ? MS_RDONLY : 0);
    return ::mount("tmpfs", FPath.constData(), "tmpfs", flags, nullptr) == 0;
}

bool FillDisk(const QString &AFolder) {
    QFile filler(AFolder + QStringLiteral("/filler"));
    // Unbuffered makes each write report a short count right away rather than at flush.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    const QByteArray chunk(4096, '\0');
    // At most 65536 chunks of 4096 bytes, 256 MiB. False means the space never ran out.
    for (int written = 0; written < 1 << 16; ++written) {
        if (filler.write(chunk) != chunk.size()) {
            return true;
        }
    }
    return false;
}
#endif
