/*
 * Drives the authentication window through TAuthFixture. Each test starts the fixture, optionally
 * with a stored key, and cleanup stops it. Controls are found by object name, clicked at their
 * centre, and the page control's slide is awaited before the manual-entry page is used. The tests
 * cover the first-start texts and font, the masked key field and its prompt, hand-over to the
 * monitor window, refusal of blank keys, the clear image, the back arrow, the return from the
 * monitor, the footer's placement at several window heights, and scrolling around a virtual
 * keyboard.
 */
#include "support/AuthFixture.h"
#include "widgets/uImage.h"
#include "widgets/uPageControl.h"
#include "widgets/uRectangle.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

class TestAuthentication : public QObject {
    Q_OBJECT

private:
    TAuthFixture F;

    static TPageControl *Pages() { return Find<TPageControl>("TabControlAuthentication"); }
    template <class T = QWidget> static T *Find(const char *AName) {
        return TAuthFixture::Control<T>(AName);
    }
    // A missing control is reported by name. The click lands at the centre of the control's rect.
    static void Click(const char *AName) {
        QWidget *control = Find(AName);
        QVERIFY2(control != nullptr, AName);
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }
    // Rectangle2 opens the manual page. QTRY waits until the page control shows that page, and
    // IsTransitioning must be false so that no slide is still running when the test uses the
    // field.
    static void OpenManualPage() {
        Click("Rectangle2");
        QTRY_COMPARE(Pages()->currentWidget(), Find("TabInformarManualmente"));
        QVERIFY(!Pages()->IsTransitioning());
    }

private Q_SLOTS:
    // The fonts are loaded once so that TitleText's family can be compared with "Nunito Sans".
    void initTestCase() { QVERIFY(LoadApplicationFonts()); }
    void cleanup() { F.Stop(); }

    void firstStartShowsTheMainPage() {
        F.Start();
        QVERIFY(QTest::qWaitForWindowExposed(frmAuthentication));
        QCOMPARE(frmAuthentication->windowTitle(),
                 QStringLiteral("Monitor de Catracas - Autenticação"));
        QCOMPARE(Pages()->currentWidget(), Find("TabMain"));
        // Each label must exist, be visible and show exactly its text, including the leading
        // spaces of LoginButtonText. The literals are UTF-8, hence fromUtf8.
        for (const auto &[name, text] :
             {std::pair{"TitleText", "Boas-vindas ao monitor de catracas"},
              std::pair{"LoginButtonText", "    LER CÓDIGO"},
              std::pair{"Text2", "Informar manualmente"}}) {
            auto *label = Find<QLabel>(name);
            QVERIFY2(label != nullptr && label->isVisible(), name);
            QCOMPARE(label->text(), QString::fromUtf8(text));
        }
        QCOMPARE(Find<QLabel>("TitleText")->font().family(), QStringLiteral("Nunito Sans"));
        QCOMPARE(TAuthFixture::KeyEdit()->text(), QString());
        QVERIFY(!Find("ClearImage")->isVisible());
        // With no stored key, the first start must not hand over to the monitor.
        QVERIFY(!TAuthFixture::MonitorShown());
        QCOMPARE(TMonitorApplication::Instance()->MainForm(), frmAuthentication);
    }

    void keyFieldIsMaskedWithItsPrompt() {
        F.Start();
        QLineEdit *edit = TAuthFixture::KeyEdit();
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(edit->placeholderText(), QStringLiteral("Chave de acesso"));
        QCOMPARE(edit->width(), 275);
    }

    void manualPageArrivesWithItsPromptShowing() {
        F.Start();
        // The test waits for activation rather than exposure, because activation is what hands out
        // the focus checked next.
        QVERIFY(QTest::qWaitForWindowActive(frmAuthentication));
        // Activation gives the focus to a control of the main page.
        QWidget *focused = frmAuthentication->focusWidget();
        QVERIFY(focused != nullptr && Find("TabMain")->isAncestorOf(focused));
        OpenManualPage();
        QLineEdit *edit = TAuthFixture::KeyEdit();
        QVERIFY(!edit->hasFocus());
        // Grabbing the field with and without placeholder text and getting different images proves
        // the prompt is painted. The prompt is restored afterwards.
        const QImage withPrompt = edit->grab().toImage();
        edit->setPlaceholderText(QString());
        const QImage withoutPrompt = edit->grab().toImage();
        edit->setPlaceholderText(QStringLiteral("Chave de acesso"));
        QVERIFY2(withPrompt != withoutPrompt, "the prompt is not drawn");
    }

    void storedKeyHandsOverWithoutAction() {
        // A key with leading and trailing spaces must reach the monitor unchanged, so the stored
        // key is not trimmed.
        F.Start(QStringLiteral(" guardada "));
        QVERIFY(TAuthFixture::MonitorShown());
        QVERIFY(!frmAuthentication->isVisible());
        QCOMPARE(frmMonitorCatraca->AccessKey(), QStringLiteral(" guardada "));
    }

    // None of these inputs may save anything, hand over to the monitor or show a message.
    void saveRefusesAnEmptyOrBlankKey_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << QStringLiteral("   ");
        QTest::newRow("tabs and spaces") << QStringLiteral(" \t  \t");
    }
    void saveRefusesAnEmptyOrBlankKey() {
        QFETCH(QString, typed);
        F.Start();
        OpenManualPage();
        TAuthFixture::KeyEdit()->setText(typed);
        Click("Rectangle1");
        QVERIFY(frmAuthentication->isVisible());
        QVERIFY(frmMonitorCatraca == nullptr);
        QCOMPARE(TAuthFixture::RawStoredValue(), QString());
        QVERIFY(F.Dialogs->Messages.isEmpty());
    }

    void saveKeepsTheKeyExactlyAsTyped() {
        F.Start();
        OpenManualPage();
        const QString typed = QStringLiteral("  chave-123#  ");
        // keyClicks types each character through the field's input path, and the text must come
        // back unchanged, spaces included.
        QTest::keyClicks(TAuthFixture::KeyEdit(), typed);
        QCOMPARE(TAuthFixture::KeyEdit()->text(), typed);
        Click("Rectangle1");

        QVERIFY(TAuthFixture::MonitorShown());
        QVERIFY(!frmAuthentication->isVisible());
        QCOMPARE(frmMonitorCatraca->AccessKey(), typed);
        // The store must hold the enciphered form rather than the plain text, and
        // ReadStoredAccessKey must turn it back into the typed string.
        QCOMPARE(TAuthFixture::RawStoredValue(), TAuthFixture::Enciphered(typed));
        QCOMPARE(DMAccessConfig->ReadStoredAccessKey(), typed);
    }

    void clickOnTheButtonLabelSaves() {
        // The label covers most of the button: its clicks must reach the button.
        F.Start();
        OpenManualPage();
        TAuthFixture::KeyEdit()->setText(QStringLiteral("k"));
        // Text1 is the label over the save button Rectangle1.
        Click("Text1");
        QVERIFY(TAuthFixture::MonitorShown());
    }

    void clearImageFollowsTheField() {
        F.Start();
        OpenManualPage();
        QWidget *clear = Find("ClearImage");
        QVERIFY(!clear->isVisible());
        // One key press must show the clear image. Clicking the image must empty the field and
        // hide the image again.
        QTest::keyClick(TAuthFixture::KeyEdit(), Qt::Key_A);
        QVERIFY(clear->isVisible());
        Click("ClearImage");
        QCOMPARE(TAuthFixture::KeyEdit()->text(), QString());
        QVERIFY(!clear->isVisible());
    }

    void backArrowSlidesToTheMainPage() {
        F.Start();
        OpenManualPage();
        Click("imgVoltarMainInformar");
        // ActiveTab must change at once, while currentWidget only follows after the slide, hence
        // QCOMPARE here and QTRY on the next line.
        QCOMPARE(Pages()->ActiveTab(), Find("TabMain"));
        QTRY_COMPARE(Pages()->currentWidget(), Find("TabMain"));
        QVERIFY(Find("Text2")->isVisible());
    }

    void returnFromTheMonitorLandsOnAnEmptyMainPage() {
        F.Start();
        OpenManualPage();
        TAuthFixture::KeyEdit()->setText(QStringLiteral("chave"));
        Click("Rectangle1");
        QVERIFY(TAuthFixture::MonitorShown());
        // Left on the manual page with text in the field while hidden.
        QCOMPARE(Pages()->currentWidget(), Find("TabInformarManualmente"));

        // The return to the authentication window is awaited for up to 5000 ms. Although the
        // window was left on the manual page with text in the field, it must come back on the main
        // page with the field empty.
        frmMonitorCatraca->txtTrocarChaveAcessoClick();
        QTRY_VERIFY_WITH_TIMEOUT(frmAuthentication->isVisible(), 5000);
        QCOMPARE(Pages()->currentWidget(), Find("TabMain"));
        QCOMPARE(TAuthFixture::KeyEdit()->text(), QString());
        QVERIFY(!Find("ClearImage")->isVisible());
        QVERIFY(!frmMonitorCatraca->isVisible());
    }

    // The content is 517 px high: header 305, form 128 and footer 84. At 420 and 517 the footer
    // sits right under the form, and the scroll range is 517 minus the height, which is 97 at 420
    // and 0 at 517. At 900 the footer is pinned to the viewport's bottom and nothing scrolls.
    void footerFollowsSmallContentAndSticksToALargeWindowsBottom_data() {
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<bool>("follows");
        QTest::newRow("smaller than the content") << 420 << true;
        QTest::newRow("exactly the content") << 517 << true;
        QTest::newRow("larger than the content") << 900 << false;
    }
    void footerFollowsSmallContentAndSticksToALargeWindowsBottom() {
        QFETCH(int, windowHeight);
        QFETCH(bool, follows);
        F.Start();
        frmAuthentication->resize(407, windowHeight);
        auto *scroll = Find<QScrollArea>("VertScrollBox1");
        QWidget *header = Find("HeaderLayout");
        QWidget *form = Find("FormLayout");
        QWidget *footer = Find("FooterLayout");
        QTRY_COMPARE(scroll->height(), windowHeight);
        // Flushes pending layout requests so the geometries below reflect the new size.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

        QCOMPARE(header->height(), 305);
        QCOMPARE(form->height(), 128);
        QCOMPARE(footer->height(), 84);
        QCOMPARE(form->y(), header->y() + header->height());
        if (follows) {
            QTRY_COMPARE(footer->y(), form->y() + form->height());
            QTRY_COMPARE(scroll->verticalScrollBar()->maximum(), 517 - windowHeight);
        } else {
            QTRY_COMPARE(footer->y() + footer->height(), scroll->viewport()->height());
            QVERIFY(footer->y() > form->y() + form->height());
            QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
        }
    }

    void keyboardAvoidanceAndItsUndo() {
        F.Start();
        frmAuthentication->resize(407, 618);
        QVERIFY(QTest::qWaitForWindowExposed(frmAuthentication));
        auto *scroll = Find<QScrollArea>("VertScrollBox1");
        QWidget *button = Find("LerCodigoRectBTN");
        button->setFocus(Qt::TabFocusReason);
        QCOMPARE(frmAuthentication->focusWidget(), button);
        // The button's bottom edge, in window coordinates. The keyboard's top is placed 120 px
        // above it, so the keyboard covers the lower 120 px of the button.
        const int buttonBottom = button->mapTo(frmAuthentication, QPoint(0, button->height())).y();

        // A keyboard over the lower part of the window hides the focused button.
        const int keyboardTop = buttonBottom - 120;
        const QRectF keyboard(frmAuthentication->mapToGlobal(QPointF(0, keyboardTop)),
                              QSizeF(407, 618 - keyboardTop));
        // Expected results: KBBounds' top equals keyboardTop in window coordinates, NeedOffset is
        // set, and the scroll value becomes buttonBottom - keyboardTop = 120, which brings the
        // button's bottom edge exactly to the keyboard's top.
        frmAuthentication->FormVirtualKeyboardShown(true, keyboard);
        QCOMPARE(frmAuthentication->KBBounds().top(), qreal(keyboardTop));
        QVERIFY(frmAuthentication->NeedOffset());
        QCOMPARE(scroll->verticalScrollBar()->value(), buttonBottom - keyboardTop);
        QCOMPARE(button->mapTo(frmAuthentication, QPoint(0, button->height())).y(), keyboardTop);

        // Hiding the keyboard must reset the bounds to a null rect, clear NeedOffset and scroll
        // back to 0.
        frmAuthentication->FormVirtualKeyboardHidden(false, QRectF());
        QCOMPARE(frmAuthentication->KBBounds(), QRectF(0, 0, 0, 0));
        QVERIFY(frmAuthentication->KBBounds().isNull());
        QVERIFY(!frmAuthentication->NeedOffset());
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        // The room made for scrolling goes with the keyboard.
        QTRY_COMPARE(scroll->verticalScrollBar()->maximum(), 0);
    }

    void keyboardBelowTheFocusedControlLeavesTheScrollAlone() {
        F.Start();
        QWidget *button = Find("LerCodigoRectBTN");
        button->setFocus(Qt::TabFocusReason);
        // A 58 px keyboard at y 560 lies below the focused button, so no offset is needed and the
        // scroll stays at 0.
        const QRectF keyboard(frmAuthentication->mapToGlobal(QPointF(0, 560)), QSizeF(407, 58));
        frmAuthentication->FormVirtualKeyboardShown(true, keyboard);
        QVERIFY(!frmAuthentication->NeedOffset());
        QCOMPARE(Find<QScrollArea>("VertScrollBox1")->verticalScrollBar()->value(), 0);
    }
};

MONITOR_TEST_MAIN(TestAuthentication)
#include "tst_authentication.moc"
