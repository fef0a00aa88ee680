/*
 * Tests the portable dialog service as the rest of the program reaches it, through the interfaces
 * registered with TPlatformServices. Each test that blocks first hands WhenModalOpens a handler,
 * which inspects the form it gets and presses one of its buttons. Only then does the test make the
 * call, which does not return until the form closes. The async test instead polls for the open
 * form and presses Escape itself. The three interface pointers are looked up once in initTestCase
 * and shared by every test.
 */
#include "OpenDialogForm.h"
#include "common/uErrors.h"
#include "dialogs/VEXA.FMX.DialogHelper.h"
#include "dialogs/uDialogServices.h"
#include "dialogs/uPortableDialogService.h"
#include "support/TestSupport.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <thread>

namespace {

// Finds the push button by its object name, such as "mbOK", so every form driven this way must
// name its buttons after the button constants; with no such child, findChild yields null.
void Click(QWidget *AForm, const char *AName) {
    AForm->findChild<QPushButton *>(QLatin1String(AName))->click();
}

} // namespace

class TPortableDialogServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Registration must come first, or the three lookups below find nothing; the QVERIFY stops the
    // run before any test uses a null pointer.
    void initTestCase() {
        RegisterDialogServices();
        FSync = TPlatformServices::Current().GetPlatformService<IFMXDialogServiceSync>();
        FAsync = TPlatformServices::Current().GetPlatformService<IFMXDialogServiceAsync>();
        FService = TPlatformServices::Current().GetPlatformService<IFMXDialogService>();
        QVERIFY(FSync && FAsync && FService);
    }

    // Goes through TDialogService::MessageDialog rather than the interfaces: an mtError message
    // must come up on a form captioned "Erro", and pressing mbOK must yield mrOk.
    void ErrorHandlerRouteShowsAnErrorForm() {
        QString caption;
        WhenModalOpens([&caption](QWidget *AForm) {
            caption = AForm->windowTitle();
            Click(AForm, "mbOK");
        });
        QCOMPARE(TDialogService::MessageDialog(QStringLiteral("Falhou."), mtError, {mbOK}, mbOK, 0),
                 mrOk);
        QCOMPARE(caption, QStringLiteral("Erro"));
    }

    // mbYes is the default, yet clicking mbNoToAll must return mrNoToAll, so the result comes from
    // the pressed button, not the default.
    void MessageDialogSyncReturnsTheButton() {
        WhenModalOpens([](QWidget *AForm) { Click(AForm, "mbNoToAll"); });
        QCOMPARE(FSync->MessageDialogSync(QStringLiteral("Apagar?"), mtConfirmation,
                                          {mbYes, mbNo, mbCancel, mbNoToAll, mbYesToAll}, mbYes, 0),
                 mrNoToAll);
    }

    // Both rows type "novo" into the first edit. Only OK writes the edits back, so Cancel leaves
    // the list as it was, and the untouched second value "x" survives either way.
    void InputQuerySync_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("OK") << "mbOK" << true << QStringList{"novo", "x"};
        QTest::newRow("Cancel") << "mbCancel" << false << QStringList{"velho", "x"};
    }

    void InputQuerySync() {
        QFETCH(QString, button);
        QFETCH(bool, confirmed);
        QFETCH(QStringList, values);

        WhenModalOpens([button](QWidget *AForm) {
            static_cast<TDialogForm *>(AForm)->FEdits.at(0)->setText(QStringLiteral("novo"));
            AForm->findChild<QPushButton *>(button)->click();
        });
        QStringList edited{QStringLiteral("velho"), QStringLiteral("x")};
        QCOMPARE(FSync->InputQuerySync(QStringLiteral("Nome"), {QStringLiteral("Nome")}, edited),
                 confirmed);
        QCOMPARE(edited, values);
    }

    // The close-query callback counts its calls and accepts only "certo", so the first answer
    // "errado" is refused, the form has to be answered twice, and asked ends at 2.
    void InputQueryWithCloseQueryAsksAgain() {
        int asked = 0;
        WhenModalOpens([](QWidget *AForm) {
            static_cast<TDialogForm *>(AForm)->FEdits.at(0)->setText(QStringLiteral("errado"));
            // The refused answer comes back with what was typed; the second one is accepted.
            WhenModalOpens([](QWidget *AAgain) {
                auto *form = static_cast<TDialogForm *>(AAgain);
                QCOMPARE(form->FEdits.at(0)->text(), QStringLiteral("errado"));
                form->FEdits.at(0)->setText(QStringLiteral("certo"));
                Click(form, "mbOK");
            });
            // The second handler is already registered when OK is pressed here, so it is waiting
            // when the refused answer brings the form back.
            Click(AForm, "mbOK");
        });
        QStringList values{QString()};
        QVERIFY(FService->InputQuery(QStringLiteral("Código"), {QStringLiteral("Código")}, values,
                                     [&asked](const QStringList &AValues) {
                                         ++asked;
                                         return AValues.at(0) == QLatin1String("certo");
                                     }));
        QCOMPARE(asked, 2);
        QCOMPARE(values, QStringList{QStringLiteral("certo")});
    }

    // In the procedure form the result goes to the callback instead of a return value, together
    // with the values: the edited copy on OK, the given list unchanged on Cancel.
    void InputQueryProcedureForm_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("OK passes the edited copy") << "mbOK" << mrOk << QStringList{"novo", "x"};
        QTest::newRow("Cancel passes the unedited copy")
            << "mbCancel" << mrCancel << QStringList{"velho", "x"};
    }

    void InputQueryProcedureForm() {
        QFETCH(QString, button);
        QFETCH(int, result);
        QFETCH(QStringList, values);

        WhenModalOpens([button](QWidget *AForm) {
            static_cast<TDialogForm *>(AForm)->FEdits.at(0)->setText(QStringLiteral("novo"));
            AForm->findChild<QPushButton *>(button)->click();
        });
        // given is const, so this overload can hand back edits only through the callback argument.
        const QStringList given{QStringLiteral("velho"), QStringLiteral("x")};
        QList<QPair<TModalResult, QStringList>> calls;
        FService->InputQuery(QStringLiteral("Nome"),
                             {QStringLiteral("Nome"), QStringLiteral("Outro")}, given,
                             [&calls](TModalResult AResult, const QStringList &AValues) {
                                 calls.append({AResult, AValues});
                             });
        // Exactly one callback call is expected, carrying both the modal result and the values.
        QCOMPARE(calls, (QList<QPair<TModalResult, QStringList>>{{result, values}}));
    }

    void AsyncReturnsAtOnceAndCallsBackOnClose() {
        QObject context;
        QList<TModalResult> results;
        FAsync->ShowMessageAsync(
            QStringLiteral("Pronto."),
            [&results, &context](QObject *ASender, TModalResult AResult) {
                QCOMPARE(ASender, &context);
                results << AResult;
            },
            &context);
        // ShowMessageAsync must return before anything is chosen, so results is still empty here.
        // QTRY_VERIFY then spins the event loop until the form exists, and Escape closes it, which
        // reports mrCancel with the context object as sender.
        QVERIFY(results.isEmpty());
        QTRY_VERIFY(OpenForm() != nullptr);
        QTest::keyClick(OpenForm(), Qt::Key_Escape);
        QCOMPARE(results, QList<TModalResult>{mrCancel});
    }

    void OtherThreadsAreRefused() {
        QString error;
        std::thread worker([this, &error] {
            try {
                FSync->ShowMessageSync(QStringLiteral("x"));
            } catch (const Exception &raised) {
                error = raised.Message();
            }
        });
        // Joined before the checks, so error is no longer being written; the worker got an
        // exception instead of a form, and no form may be left open.
        worker.join();
        QCOMPARE(error, QStringLiteral("Messages must be shown in the main UI thread."));
        QVERIFY(OpenForm() == nullptr);
    }

    void FilterConversion() {
        QCOMPARE(QtFileFilter(QStringLiteral("Imagens (*.bmp; *.jpg)|*.bmp; *.jpg|Todos|*.*")),
                 QStringLiteral("Imagens (*.bmp *.jpg);;Todos (*.*)"));
    }

    void OpenDialogHandsBackTheChosenFile() {
        const QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("qr.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        WhenModalOpens([&file](QWidget *ADialog) {
            auto *dialog = qobject_cast<QFileDialog *>(ADialog);
            QVERIFY(dialog != nullptr);
            QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("Todos (*.*)"));
            dialog->selectFile(file.fileName());
            QMetaObject::invokeMethod(dialog, "accept");
        });
        TOpenDialog dialog;
        dialog.Filter = QStringLiteral("Imagens (*.png)|*.png|Todos|*.*");
        // FilterIndex counts from 1, so 2 picks the second filter, which the handler checks is the
        // one selected when the dialog opens.
        dialog.FilterIndex = 2;
        dialog.InitialDir = folder.path();
        // Accepting with a file selected must fill both FileName and a one-entry Files list with
        // that file's path.
        QVERIFY(FService->ExecuteOpenDialog(dialog));
        QCOMPARE(dialog.FileName, file.fileName());
        QCOMPARE(dialog.Files, QStringList{file.fileName()});
    }

private:
    // Looked up once in initTestCase and shared by every test.
    std::shared_ptr<IFMXDialogServiceSync> FSync;
    std::shared_ptr<IFMXDialogServiceAsync> FAsync;
    std::shared_ptr<IFMXDialogService> FService;
};

MONITOR_TEST_MAIN(TPortableDialogServiceTest)
#include "tst_PortableDialogService.moc"
