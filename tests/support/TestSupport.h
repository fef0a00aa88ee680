#pragma once

#include "app/uApplication.h"
#include "common/uLanguage.h"
#include "dialogs/uPlatformServices.h"

#include <QList>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

// Stands in for the operator's dialogs: records every message and answers from a script, so
// no test ever waits on a modal box.
class TRecordingDialogService final : public IFMXDialogService, public IFMXDialogServiceSync {
public:
    struct TMessage {
        QString Text;
        TMsgDlgType Type;
    };

    // Registers a fresh recorder under every dialog interface and returns it.
    static std::shared_ptr<TRecordingDialogService> Install();

    bool ExecuteOpenDialog(TOpenDialog &ADialog) override;
    bool ExecutePrintDialog(bool &, bool &, int &, int &, int &, int, int, TPrintRange &,
                            TPrintDialogOptions) override {
        return false;
    }
    bool GetPageSetupDefaults(TRect &, TRect &, TPointF &, TPageMeasureUnits,
                              TPageSetupDialogOptions) override {
        return false;
    }
    bool ExecutePageSetup(TRect &, TRect &, TPointF &, TPageMeasureUnits,
                          TPageSetupDialogOptions) override {
        return false;
    }
    bool ExecuteSaveDialog(TOpenDialog &ADialog) override { return ExecuteOpenDialog(ADialog); }
    bool ExecutePrinterSetup() override { return false; }
    TModalResult MessageDialog(const QString &AMessage, TMsgDlgType ADialogType,
                               TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton, int, int,
                               int AHelpCtx, const QString &) override {
        return MessageDialogSync(AMessage, ADialogType, AButtons, ADefaultButton, AHelpCtx);
    }
    void MessageDialog(const QString &AMessage, TMsgDlgType ADialogType, TMsgDlgButtons AButtons,
                       TMsgDlgBtn ADefaultButton, int, int, int AHelpCtx, const QString &,
                       const TInputCloseDialogProc &ACloseDialogProc) override {
        const TModalResult result =
            MessageDialogSync(AMessage, ADialogType, AButtons, ADefaultButton, AHelpCtx);
        if (ACloseDialogProc) {
            ACloseDialogProc(result);
        }
    }
    bool InputQuery(const QString &, const QStringList &, QStringList &,
                    const TInputCloseQueryFunc &) override {
        return NextResult == mrOk;
    }
    void InputQuery(const QString &, const QStringList &, const QStringList &AValues,
                    const TInputCloseQueryProc &ACloseQueryProc) override {
        if (ACloseQueryProc) {
            ACloseQueryProc(NextResult, AValues);
        }
    }
    void ShowMessageSync(const QString &AMessage) override;
    TModalResult MessageDialogSync(const QString &AMessage, TMsgDlgType ADialogType,
                                   TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton,
                                   int AHelpCtx) override;
    bool InputQuerySync(const QString &ACaption, const QStringList &APrompts,
                        QStringList &AValues) override;

    QList<TMessage> Messages;
    QList<TOpenDialog> OpenDialogs;
    // The file the next open dialog returns; empty means the operator cancels.
    QString NextOpenFileName;
    TModalResult NextResult = mrOk;
};

// A profile folder of its own for one test: USERPROFILE points at a fresh temporary folder, and
// the settings of the process and of the programs it starts at a folder inside it, for as long
// as the object lives.
class TTemporaryProfile {
public:
    TTemporaryProfile();
    ~TTemporaryProfile();
    QString Path() const { return FFolder.path(); }
    QString SettingsPath() const { return Path() + QStringLiteral("/config"); }

private:
    QTemporaryDir FFolder;
    QByteArray FPrevious;
    QString FPreviousSettings;
};

// Sets an environment variable for the life of the object.
class TEnvironment {
public:
    TEnvironment(const char *AName, const QByteArray &AValue)
        : FName(AName)
        , FPrevious(qgetenv(AName)) {
        qputenv(AName, AValue);
    }
    ~TEnvironment() { qputenv(FName, FPrevious); }

private:
    const char *FName;
    QByteArray FPrevious;
};

// The whole content of a file; empty when it cannot be read.
QByteArray FileBytes(const QString &AFileName);

// Runs AAction on the modal window once one is up; hides it if it is left open, so the test
// fails instead of hanging.
void WhenModalOpens(const std::function<void(QWidget *)> &AAction);

#ifdef Q_OS_LINUX
// A small tmpfs laid over a folder for as long as the object lives, so a test can fill it or
// make it read-only. Needs root; Error() says why it could not be mounted.
class TScratchMount {
public:
    TScratchMount(const QString &APath, int ASizeKiB);
    ~TScratchMount();
    TScratchMount(const TScratchMount &) = delete;
    TScratchMount &operator=(const TScratchMount &) = delete;

    bool IsMounted() const { return FMounted; }
    QString Error() const { return FError; }
    bool SetReadOnly(bool AReadOnly);

private:
    QByteArray FPath;
    QString FError;
    bool FMounted = false;
};

// Fills the file system under AFolder (with AFolder/filler) until a write fails for want of
// space.
bool FillDisk(const QString &AFolder);
#endif

// Like QTEST_MAIN, with the program's own application object (and so its error handler), in
// Portuguese whatever the machine's locale.
#define MONITOR_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char *argv[]) {                                                             \
        TMonitorApplication app(argc, argv);                                                       \
        InstallTranslations(TInterfaceLanguage::ilPortuguese);                                     \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
