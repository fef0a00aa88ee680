/*
 * Tests the message and input forms built by TDialogHelper. It checks each message kind's title
 * and buttons, and which key, button or close request ends a form and with what result. It also
 * covers how modal and non-modal calls return, size caps and centring on a screen, input rows and
 * masking, the values handed back and the errors raised for bad arrays. Tests find the form with
 * OpenForm, and cleanup deletes any form left behind. Non-modal calls return with the form open;
 * modal calls block, so their actions are queued beforehand by WhenModalFormOpens.
 */
#include "OpenDialogForm.h"
#include "common/uErrors.h"
#include "dialogs/VEXA.FMX.DialogHelper.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <cmath>
#include <optional>

// Registered so that these enum and set types can serve as test data columns.
Q_DECLARE_METATYPE(TMsgDlgType)
Q_DECLARE_METATYPE(TMsgDlgButtons)
Q_DECLARE_METATYPE(TMsgDlgBtn)

namespace {

// The form's buttons from left to right.
QList<QPushButton *> ButtonsLeftToRight(TDialogForm *AForm) {
    // findChildren gives object-tree order, not on-screen order, so the buttons are sorted by
    // their x in form coordinates.
    QList<QPushButton *> buttons = AForm->findChildren<QPushButton *>();
    std::sort(buttons.begin(), buttons.end(), [AForm](QPushButton *ALeft, QPushButton *ARight) {
        return ALeft->mapTo(AForm, QPoint()).x() < ARight->mapTo(AForm, QPoint()).x();
    });
    return buttons;
}

QStringList Captions(const QList<QPushButton *> &AButtons) {
    QStringList captions;
    for (const QPushButton *button : AButtons) {
        captions << button->text();
    }
    return captions;
}

// The spacing the size checks expect between and around buttons: the form font's line height,
// rounded to the nearest pixel (15.6 gives 16).
int SpacingP(const QWidget *AForm) {
    return static_cast<int>(std::nearbyint(QFontMetricsF(AForm->font()).height()));
}

// The primary screen's area without panels and task bars.
QRect WorkArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Where a form of client size AClient is placed in AWorkArea.
QPoint CentredCorner(const QRect &AWorkArea, QSize AClient) {
    // Integer halves of the free space: a 400 x 200 client in a 1024 x 768 work area at the origin
    // gives (312, 284).
    return {AWorkArea.left() + (AWorkArea.width() - AClient.width()) / 2,
            AWorkArea.top() + (AWorkArea.height() - AClient.height()) / 2};
}

// Runs AAction on the modal form once it is up; hides a form left open so the test never hangs.
void WhenModalFormOpens(const std::function<void(TDialogForm *)> &AAction) {
    // A zero timer fires only once the event loop runs, which happens inside the modal call. It
    // then waits up to 5 s for the form to show before acting on it.
    QTimer::singleShot(0, qApp, [AAction] {
        QTRY_VERIFY_WITH_TIMEOUT(OpenForm() != nullptr, 5000);
        AAction(OpenForm());
    });
    QTimer::singleShot(10000, qApp, [] {
        if (TDialogForm *form = OpenForm()) {
            form->hide();
        }
    });
}

} // namespace

class TDialogHelperTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() {
        // Deletes one form at a time until OpenForm finds none, so a form a failed test left
        // cannot become the next test's OpenForm.
        while (TDialogForm *form = OpenForm()) {
            delete form;
        }
    }

    // Each row gives the kind, the button set and the requested default. It also gives what must
    // show: the title, the captions left to right, the default's caption or none, and whether
    // there is a close box.
    void MessageFormCaptionsAndButtons_data() {
        QTest::addColumn<TMsgDlgType>("kind");
        QTest::addColumn<TMsgDlgButtons>("buttons");
        QTest::addColumn<TMsgDlgBtn>("defaultButton");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("defaultCaption");
        QTest::addColumn<bool>("closeBox");

        QTest::newRow("warning") << mtWarning << TMsgDlgButtons{mbOK} << mbOK
                                 << QStringLiteral("Aviso") << QStringList{"OK"}
                                 << QStringLiteral("OK") << false;
        QTest::newRow("error") << mtError << TMsgDlgButtons{mbOK} << mbOK << QStringLiteral("Erro")
                               << QStringList{"OK"} << QStringLiteral("OK") << false;
        QTest::newRow("information") << mtInformation << TMsgDlgButtons{mbOK, mbHelp} << mbHelp
                                     << QStringLiteral("Informação") << QStringList{"OK", "Ajuda"}
                                     << QStringLiteral("Ajuda") << false;
        QTest::newRow("confirmation yes no")
            << mtConfirmation << TMsgDlgButtons{mbNo, mbYes} << mbNo << QStringLiteral("Confirmar")
            << QStringList{"Sim", "Não"} << QStringLiteral("Não") << false;
        // With mbCancel in the set the form gets a close box.
        QTest::newRow("cancel gives the close box")
            << mtConfirmation << TMsgDlgButtons{mbYes, mbNo, mbCancel} << mbYes
            << QStringLiteral("Confirmar") << QStringList{"Sim", "Não", "Cancelar"}
            << QStringLiteral("Sim") << true;
        // A default outside the set yields no default button, marked by an empty defaultCaption.
        QTest::newRow("custom is the application title, default outside the set")
            << mtCustom << TMsgDlgButtons{mbAbort, mbRetry, mbIgnore} << mbOK
            << QStringLiteral("Monitor de Catracas")
            << QStringList{"Abortar", "Tentar novamente", "Ignorar"} << QString() << false;
        // The set is listed in reverse, yet the captions come out in the form's fixed table order.
        // The ampersand in one caption is kept as written.
        QTest::newRow("all twelve in table order")
            << mtCustom << TMsgDlgButtons{mbClose, mbHelp,  mbYesToAll, mbNoToAll, mbAll, mbIgnore,
                                          mbRetry, mbAbort, mbCancel,   mbOK,      mbNo,  mbYes}
            << mbYesToAll << QStringLiteral("Monitor de Catracas")
            << QStringList{"Sim",
                           "Não",
                           "OK",
                           "Cancelar",
                           "Abortar",
                           "Tentar novamente",
                           "Ignorar",
                           "Todos",
                           "Não para Todos",
                           "Sim para &Todos",
                           "Ajuda",
                           "Fechar"}
            << QStringLiteral("Sim para &Todos") << true;
    }

    void MessageFormCaptionsAndButtons() {
        QFETCH(TMsgDlgType, kind);
        QFETCH(TMsgDlgButtons, buttons);
        QFETCH(TMsgDlgBtn, defaultButton);
        QFETCH(QString, caption);
        QFETCH(QStringList, captions);
        QFETCH(QString, defaultCaption);
        QFETCH(bool, closeBox);

        // The last argument false makes the call return with the form still open, so OpenForm
        // finds it at once.
        TDialogHelper::MessageDialog(QStringLiteral("Continuar?"), kind, buttons, defaultButton, 0,
                                     TInputCloseDialogProc(), false);
        TDialogForm *form = OpenForm();
        QVERIFY(form != nullptr);
        QCOMPARE(form->windowTitle(), caption);
        const QList<QPushButton *> shown = ButtonsLeftToRight(form);
        QCOMPARE(Captions(shown), captions);
        // Collects every default button, so two defaults fail the check just as none would.
        QStringList defaults;
        for (const QPushButton *button : shown) {
            if (button->isDefault()) {
                defaults << button->text();
            }
        }
        QCOMPARE(defaults, defaultCaption.isEmpty() ? QStringList() : QStringList{defaultCaption});
        QCOMPARE(form->HasCloseBox(), closeBox);
        // Both the close box and FCanCancel are true in exactly the rows whose set holds mbCancel.
        QCOMPARE(form->FCanCancel, closeBox);
        // Plain text, so markup in a message shows as typed.
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("lblMessage"))->textFormat(),
                 Qt::PlainText);
    }

    // How each way of closing ends a non-modal form: the result its callback gets, or none
    // while the form stays open.
    void CloseRules_data() {
        // An expected value of -1 marks a form that must stay open without giving a result.
        QTest::addColumn<TMsgDlgButtons>("buttons");
        QTest::addColumn<bool>("showMessage");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("expected");

        const TMsgDlgButtons yesNo{mbYes, mbNo};
        const TMsgDlgButtons yesNoCancel{mbYes, mbNo, mbCancel};
        QTest::newRow("no cancel: escape ignored") << yesNo << false << "escape" << -1;
        QTest::newRow("no cancel: close request ignored") << yesNo << false << "close" << -1;
        QTest::newRow("no cancel: button closes") << yesNo << false << "mbNo" << mrNo;
        // Escape gives mrCancel only when the set holds mbCancel; in the rows above, without it,
        // escape and a close request are ignored.
        QTest::newRow("cancel: escape gives 2") << yesNoCancel << false << "escape" << mrCancel;
        // Enter presses the default button, mbYes here.
        QTest::newRow("cancel: enter presses the default")
            << yesNoCancel << false << "enter" << mrYes;
        // A close request, unlike escape, gives no result even with mbCancel present.
        QTest::newRow("cancel: close box without result stays")
            << yesNoCancel << false << "close" << -1;
        // mbHelp gives no result and leaves the form open.
        QTest::newRow("help never closes")
            << TMsgDlgButtons{mbOK, mbHelp} << false << "mbHelp" << -1;
        QTest::newRow("show message: escape gives 2")
            << TMsgDlgButtons{} << true << "escape" << mrCancel;
        QTest::newRow("show message: enter gives 1") << TMsgDlgButtons{} << true << "enter" << mrOk;
        // An empty set still shows an OK button, which closes the form with mrOk.
        QTest::newRow("empty set still has a way out")
            << TMsgDlgButtons{} << false << "mbOK" << mrOk;
    }

    void CloseRules() {
        QFETCH(TMsgDlgButtons, buttons);
        QFETCH(bool, showMessage);
        QFETCH(QString, action);
        QFETCH(int, expected);

        QList<TModalResult> results;
        const auto record = [&results](TModalResult AResult) { results << AResult; };
        if (showMessage) {
            TDialogHelper::ShowMessage(QStringLiteral("Pronto."), record, false);
        } else {
            TDialogHelper::MessageDialog(QStringLiteral("Continuar?"), mtConfirmation, buttons,
                                         mbYes, 0, record, false);
        }
        // QPointer turns null when the form is deleted, which the rows that close the form wait
        // for.
        QPointer<TDialogForm> form = OpenForm();
        QVERIFY(form);
        QVERIFY(results.isEmpty());
        if (action == QLatin1String("escape")) {
            QTest::keyClick(form, Qt::Key_Escape);
        } else if (action == QLatin1String("enter")) {
            QTest::keyClick(form, Qt::Key_Return);
        } else if (action == QLatin1String("close")) {
            form->close();
        } else {
            // Any other action is a button's object name, such as mbNo.
            QPushButton *button = form->findChild<QPushButton *>(action);
            QVERIFY(button != nullptr);
            button->click();
        }
        if (expected < 0) {
            QVERIFY(results.isEmpty());
            QVERIFY(form && form->isVisible());
            return;
        }
        // The callback must run exactly once, with the expected result.
        QCOMPARE(results, QList<TModalResult>{expected});
        QTRY_VERIFY(form.isNull()); // an accepted close frees the form
    }

    void ModalDisplayReturnsAfterTheCallback_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("expected");
        QTest::newRow("button") << "mbOK" << mrOk;
        QTest::newRow("close box means cancel") << "close" << mrCancel;
    }

    void ModalDisplayReturnsAfterTheCallback() {
        QFETCH(QString, action);
        QFETCH(int, expected);

        QList<TModalResult> results;
        // Queued before ShowMessage because the modal call only returns after the form closes.
        WhenModalFormOpens([action](TDialogForm *AForm) {
            if (action == QLatin1String("close")) {
                AForm->close();
            } else {
                AForm->findChild<QPushButton *>(action)->click();
            }
        });
        TDialogHelper::ShowMessage(
            QStringLiteral("Pronto."), [&results](TModalResult AResult) { results << AResult; },
            true);
        // When the modal call returns, the callback has already run once and the form is gone. In
        // this modal display a close request yields mrCancel.
        QCOMPARE(results, QList<TModalResult>{expected});
        QVERIFY(OpenForm() == nullptr);
    }

    void NonModalDisplayReturnsAtOnce() {
        QObject context;
        QList<QPair<QObject *, TModalResult>> events;
        // This overload hands the given context object to the callback as its sender.
        TDialogHelper::MessageDialog(
            QStringLiteral("Continuar?"), mtConfirmation, {mbYes, mbNo}, mbYes, 0,
            [&events](QObject *ASender, TModalResult AResult) {
                events.append({ASender, AResult});
            },
            &context, false);
        TDialogForm *form = OpenForm();
        QVERIFY(form != nullptr);
        QVERIFY(events.isEmpty());
        form->findChild<QPushButton *>(QStringLiteral("mbNo"))->click();
        // One call, with the context object as sender and mrNo as result.
        QCOMPARE(events, (QList<QPair<QObject *, TModalResult>>{{&context, mrNo}}));
    }

    void LongMessageIsCappedAndScrolls() {
        // 200 lines, far taller than a screen.
        const QString message =
            QStringList(200, QStringLiteral("Linha de log da catraca.")).join('\n');
        TDialogHelper::MessageDialog(message, mtInformation, {mbOK}, mbOK, 0,
                                     TInputCloseDialogProc(), false);
        TDialogForm *form = OpenForm();
        QVERIFY(form != nullptr);
        // Height is capped at five sixths of the work area, rounded up; a 768-pixel work area
        // gives 640.
        QCOMPARE(form->height(), static_cast<int>(std::ceil(5.0 / 6.0 * WorkArea().height())));
        auto *scrollBox = form->findChild<QScrollArea *>(QStringLiteral("sbMessage"));
        // Polled because the scroll range is set once layout has run. A positive maximum means the
        // message overflows and can scroll.
        QTRY_VERIFY(scrollBox->verticalScrollBar()->maximum() > 0);
    }

    void WideMessageIsCappedAndWraps() {
        // A single line of 100 words, about 800 characters, wider than the cap.
        const QString message = QStringList(100, QStringLiteral("catraca")).join(' ');
        TDialogHelper::MessageDialog(message, mtInformation, {mbOK}, mbOK, 0,
                                     TInputCloseDialogProc(), false);
        TDialogForm *form = OpenForm();
        QVERIFY(form != nullptr);
        const int p = SpacingP(form);
        // Width is capped at three quarters of the work area, rounded up, less twice the spacing.
        // A 1024-pixel-wide area with p = 16 gives 768 - 32 = 736.
        QCOMPARE(form->width(), static_cast<int>(std::ceil(0.75 * WorkArea().width())) - 2 * p);
        auto *label = form->findChild<QLabel *>(QStringLiteral("lblMessage"));
        // A label taller than two text lines has wrapped.
        QVERIFY(label->height() > 2 * QFontMetrics(label->font()).height());
        QVERIFY(label->width() < form->width());
    }

    void ShortMessageWidensToTheButtons() {
        // A one-character message with five buttons, so the buttons set the width.
        TDialogHelper::MessageDialog(QStringLiteral("?"), mtConfirmation,
                                     {mbYes, mbNo, mbCancel, mbNoToAll, mbYesToAll}, mbYes, 0,
                                     TInputCloseDialogProc(), false);
        TDialogForm *form = OpenForm();
        QVERIFY(form != nullptr);
        const int p = SpacingP(form);
        // Expected width: p at the left, then each button's size hint followed by p. Five 80-pixel
        // buttons with p = 16 give 16 + 5 x 96 = 496.
        int buttonsWidth = p;
        for (const QPushButton *button : form->findChildren<QPushButton *>()) {
            buttonsWidth += button->sizeHint().width() + p;
        }
        QCOMPARE(form->width(), buttonsWidth);
        // Centred in the work area: the frame's corner, computed from the client size.
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // The frame must differ from the client geometry, or the check below could not tell a
        // frame-based corner from a client-based one.
        QVERIFY(form->frameGeometry() != form->geometry());
        QCOMPARE(form->frameGeometry().topLeft(), CentredCorner(WorkArea(), form->size()));
    }

    void FormGoesToTheMainWindowsScreenWhenNoWindowIsActive() {
        const QList<QScreen *> screens = QGuiApplication::screens();
        // main sets up two screens; with only one, the chosen screen would not show.
        QCOMPARE(screens.size(), 2);
        // A window shown on the first screen, none active, and the main window (hidden) on the
        // second.
        QWidget shown;
        shown.setGeometry(
            QRect(screens.at(0)->geometry().topLeft() + QPoint(40, 40), QSize(200, 100)));
        shown.show();
        QVERIFY(QTest::qWaitForWindowActive(&shown));
        {
            // A second window takes the activation and is destroyed at the end of this block,
            // leaving no active window.
            QWidget passing;
            passing.show();
            QVERIFY(QTest::qWaitForWindowActive(&passing));
        }
        QTRY_VERIFY(QApplication::activeWindow() == nullptr);
        QWidget main;
        main.setGeometry(
            QRect(screens.at(1)->geometry().topLeft() + QPoint(40, 40), QSize(200, 100)));
        // The main window is set but never shown; only its place on the second screen guides where
        // the form goes.
        TMonitorApplication::Instance()->SetMainForm(&main);
        // Clears the main form however the test ends, since main is destroyed when the test
        // returns.
        const auto restore =
            qScopeGuard([] { TMonitorApplication::Instance()->SetMainForm(nullptr); });

        TDialogHelper::MessageDialog(QStringLiteral("Sem janela ativa"), mtWarning, {mbOK}, mbOK, 0,
                                     TInputCloseDialogProc(), false);
        TDialogForm *form = OpenForm();
        QVERIFY(form != nullptr);
        // Centred in the second screen's work area rather than the primary screen's.
        QCOMPARE(form->frameGeometry().topLeft(),
                 CentredCorner(screens.at(1)->availableGeometry(), form->size()));
    }

    void InputFormRows_data() {
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<bool>>("masked");

        // A leading control character masks the edit and is dropped from the label.
        QTest::newRow("control character masks")
            << QStringList{QStringLiteral("\x01Senha"), QStringLiteral("Usuário")}
            << QStringList{QStringLiteral("Senha"), QStringLiteral("Usuário")}
            << QList<bool>{true, false};
        // A prompt that is only a control character is shown as it is and left unmasked. A leading
        // tab masks the edit just as \x01 does.
        QTest::newRow("one character is shown as it is")
            << QStringList{QStringLiteral("\x01"), QStringLiteral("\tX")}
            << QStringList{QStringLiteral("\x01"), QStringLiteral("X")} << QList<bool>{false, true};
    }

    void InputFormRows() {
        QFETCH(QStringList, prompts);
        QFETCH(QStringList, labels);
        QFETCH(QList<bool>, masked);

        // Three default values for two prompts.
        TDialogHelper::InputQuery(QStringLiteral("Entrar"), prompts,
                                  {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                  TInputCloseQueryProc(), false);
        TDialogForm *form = OpenForm();
        QVERIFY(form != nullptr);
        QCOMPARE(form->windowTitle(), QStringLiteral("Entrar"));
        // Only as many values as prompts are kept, so the third default is dropped.
        QCOMPARE(form->FValues, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(form->FEdits.size(), prompts.size());
        for (qsizetype at = 0; at < prompts.size(); ++at) {
            // Labels are named lblPrompt plus their row index, starting at 0.
            QCOMPARE(form->findChild<QLabel *>(QStringLiteral("lblPrompt%1").arg(at))->text(),
                     labels.at(at));
            QCOMPARE(form->FEdits.at(at)->echoMode() == QLineEdit::Password, masked.at(at));
        }
        // The form shows OK and Cancel, with OK as the default, and has a close box.
        QCOMPARE(Captions(ButtonsLeftToRight(form)), (QStringList{"OK", "Cancelar"}));
        QVERIFY(form->findChild<QPushButton *>(QStringLiteral("mbOK"))->isDefault());
        QVERIFY(form->HasCloseBox());
    }

    void InputFormLabelsTopAtTheEditsText() {
        TDialogHelper::InputQuery(
            QStringLiteral("Entrar"), {QStringLiteral("Usuário"), QStringLiteral("Unidade")},
            {QStringLiteral("operador"), QStringLiteral("norte")}, TInputCloseQueryProc(), false);
        TDialogForm *form = OpenForm();
        QVERIFY(form != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        for (qsizetype at = 0; at < form->FEdits.size(); ++at) {
            const QLineEdit *edit = form->FEdits.at(at);
            const auto *label = form->findChild<QLabel *>(QStringLiteral("lblPrompt%1").arg(at));
            // The label's text line starts at the top of its contents; the edit's where the edit
            // says its text line is.
            QVERIFY(label->alignment().testFlag(Qt::AlignTop));
            // The cursor rectangle gives the text line's place inside the edit; it must start
            // below the edit's top edge.
            const QRect line = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            QVERIFY(line.top() > 0);
            // Mapped to form coordinates, the label's content top and the edit's text-line top
            // must match, so both texts start on the same pixel row.
            QCOMPARE(label->mapTo(form, label->contentsRect().topLeft()).y(),
                     edit->mapTo(form, line.topLeft()).y());
        }
    }

    void InputFormHandsBackValues_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QStringList>("values");

        const QStringList edited{QStringLiteral("operador"), QStringLiteral("segredo")};
        const QStringList defaults{QStringLiteral("admin"), QString()};
        QTest::newRow("OK passes the edited texts") << "mbOK" << mrOk << edited;
        QTest::newRow("enter is OK") << "enter" << mrOk << edited;
        // Cancel and escape hand back the defaults cut to the two prompts and ignore the edits.
        // The empty second default stays an empty string.
        QTest::newRow("Cancel passes the defaults") << "mbCancel" << mrCancel << defaults;
        QTest::newRow("escape cancels") << "escape" << mrCancel << defaults;
    }

    void InputFormHandsBackValues() {
        QFETCH(QString, action);
        QFETCH(int, expected);
        QFETCH(QStringList, values);

        QList<QPair<TModalResult, QStringList>> results;
        WhenModalFormOpens([action](TDialogForm *AForm) {
            // The edits are changed before the action, so the rows that return edited texts can be
            // told from those that return defaults.
            AForm->FEdits.at(0)->setText(QStringLiteral("operador"));
            AForm->FEdits.at(1)->setText(QStringLiteral("segredo"));
            if (action == QLatin1String("enter")) {
                QTest::keyClick(AForm, Qt::Key_Return);
            } else if (action == QLatin1String("escape")) {
                QTest::keyClick(AForm, Qt::Key_Escape);
            } else {
                AForm->findChild<QPushButton *>(action)->click();
            }
        });
        TDialogHelper::InputQuery(
            QStringLiteral("Entrar"), {QStringLiteral("Usuário"), QStringLiteral("\x01Senha")},
            {QStringLiteral("admin"), QString(), QStringLiteral("sobra")},
            [&results](TModalResult AResult, const QStringList &AValues) {
                results.append({AResult, AValues});
            },
            true);
        // Exactly one callback call, carrying the result and the values.
        QCOMPARE(results, (QList<QPair<TModalResult, QStringList>>{{expected, values}}));
    }

    // The picture of an input form in the documentation; it is also a check that a masked value
    // never shows on screen.
    void InputFormPicture() {
        TDialogHelper::InputQuery(QStringLiteral("Entrar no gerente"),
                                  {QStringLiteral("Usuário"), QStringLiteral("\x01Senha")},
                                  {QStringLiteral("operador"), QStringLiteral("segredo")},
                                  TInputCloseQueryProc(), false);
        TDialogForm *form = OpenForm();
        QVERIFY(form != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // The plain edit shows its value. The masked one shows only mask characters, as many as
        // the seven letters of its value.
        QCOMPARE(form->FEdits.at(0)->displayText(), QStringLiteral("operador"));
        QVERIFY(!form->FEdits.at(1)->displayText().contains(QStringLiteral("segredo")));
        QCOMPARE(form->FEdits.at(1)->displayText().size(), 7);

        const QImage shot = form->grab().toImage();
        // The grab is in device pixels, hence the scaling by the device pixel ratio.
        QCOMPARE(shot.size(), form->size() * shot.devicePixelRatio());
        // Something is drawn in each edit box: the value or its mask.
        for (const QLineEdit *edit : std::as_const(form->FEdits)) {
            const QRect place(edit->mapTo(form, QPoint()), edit->size());
            QSet<QRgb> colours;
            for (int x = place.left(); x <= place.right(); ++x) {
                // Samples the middle row of each edit box.
                colours.insert(shot.pixel(x, place.center().y()));
            }
            // More than two colours along that row means more than background and border, so a
            // value or its mask was painted.
            QVERIFY(colours.size() > 2);
        }
        // The picture is written only when the variable names a folder.
        const QString folder = qEnvironmentVariable("MONITOR_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            QVERIFY(shot.save(QDir(folder).filePath(QStringLiteral("dialog-input-form.png"))));
        }
    }

    void InputQueryRejectsBadArrays_data() {
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QStringList>("defaults");
        QTest::addColumn<QString>("error");

        // Fewer values than prompts raises the length error.
        QTest::newRow("more prompts than values")
            << QStringList{"a", "b", "c"} << QStringList{"1", "2"}
            << QStringLiteral(
                   "Comprimento do valor da matriz deve ser >= ao comprimento do prompt da matriz");
        // An empty prompt list raises its own error, even when values are given.
        QTest::newRow("no prompts") << QStringList() << QStringList{"1"}
                                    << QStringLiteral("O prompt da matriz não pode estar vazio");
        // One prompt with no values fails on length.
        QTest::newRow("length checked first") << QStringList{"a"} << QStringList()
                                              << QStringLiteral("Comprimento do valor da matriz "
                                                                "deve ser >= ao comprimento do "
                                                                "prompt da matriz");
    }

    void InputQueryRejectsBadArrays() {
        QFETCH(QStringList, prompts);
        QFETCH(QStringList, defaults);
        QFETCH(QString, error);

        bool called = false;
        try {
            // Uses the modal call, which must throw before any form shows or the callback runs.
            TDialogHelper::InputQuery(
                QStringLiteral("Entrar"), prompts, defaults,
                [&called](TModalResult, const QStringList &) { called = true; }, true);
            // Reached only when no exception was thrown.
            QFAIL("no error raised");
        } catch (const Exception &raised) {
            // The exception's message must match the row's text exactly.
            QCOMPARE(raised.Message(), error);
        }
        QVERIFY(!called);
        QVERIFY(OpenForm() == nullptr);
    }
};

int main(int argc, char *argv[]) {
    // Two screens, so that the screen a form chooses shows.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        // Applies only when the platform is already offscreen, adding the config file from which
        // the offscreen plugin reads its screens. TWO_SCREENS_CONFIG must expand to a string
        // literal for the concatenation to compile.
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TWO_SCREENS_CONFIG);
    }
    TMonitorApplication app(argc, argv);
    // A fixed 96 DPI keeps font and size metrics the same on every machine.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TDialogHelperTest test;
    // Lets QTest find files relative to this source file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_DialogHelper.moc"
