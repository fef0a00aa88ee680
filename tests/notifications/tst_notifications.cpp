/*
 * Drives TQiraNotification over a real, shown window. Each test builds a TWindow, waits for it to
 * be exposed, posts banners with Success, Warning, Information or Error, and checks the resulting
 * TMessage widgets by geometry, colour, timer and click. The layer covers its parent and ignores
 * the mouse itself. It lists its banners in Messages(), oldest first, and stacks them from the
 * chosen edge, 8 px in, with 8 px between them. A banner takes the layer's duration, colours and
 * image list at the moment it is posted, and leaves when its timer fires or when it is clicked.
 * Most waits use QTRY macros, because removal from Messages() is immediate while deletion can come
 * later.
 */
#include "notifications/FMX.QiraUI.Notifications.h"
#include "notifications/uNotificationIcons.h"
#include "resources/uResources.h"
#include "support/TestSupport.h"
#include "widgets/uCardShadow.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>

using TMessage = TQiraNotification::TQiraNotificationMessage;

// Lets the orientation enum serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(TQiraNotificationOrientation)

namespace {

// Every expected banner rectangle below is derived from this size, e.g. a width of 480 - 2*8 =
// 464.
constexpr int WindowWidth = 480;
constexpr int WindowHeight = 320;

// A shown window with a notification layer over it and two buttons: one in the upper left,
// where no banner ever goes, and one across the bottom, under the bottom banners.
struct TWindow {
    // The buttons and image list come first and the layer last, so the layer starts as the form's
    // last child and lies above them.
    TWindow() {
        Form = std::make_unique<QWidget>();
        Form->resize(WindowWidth, WindowHeight);
        ButtonAbove = new QPushButton(QStringLiteral("Acima"), Form.get());
        ButtonAbove->setGeometry(20, 100, 120, 30);
        ButtonBelow = new QPushButton(QStringLiteral("Abaixo"), Form.get());
        // This button spans the full width and the bottom 60 px (y 260..319), so a first bottom
        // banner at y 272..311 lies wholly over it.
        ButtonBelow->setGeometry(0, WindowHeight - 60, WindowWidth, 60);
        Images = new TImageList(Form.get());
        // Four icons go in at indices 0..3.
        AddNotificationIcons(Images);
        Notification = new TQiraNotification(Form.get());
        Form->show();
    }

    bool Exposed() { return QTest::qWaitForWindowExposed(Form.get()); }

    // A real click on the window at APoint: the window system picks the widget under it.
    void ClickAt(QPoint APoint) {
        QTest::mouseClick(Form->windowHandle(), Qt::LeftButton, {}, APoint);
    }

    // The newest banner is the last in Messages(); constLast needs a non-empty list, so call this
    // only after posting.
    TMessage *Last() const { return Notification->Messages().constLast(); }

    // Held by unique_ptr so a test can delete the whole window with reset(); the raw pointers are
    // its children and die with it.
    std::unique_ptr<QWidget> Form;
    QPushButton *ButtonAbove = nullptr;
    QPushButton *ButtonBelow = nullptr;
    TQiraNotification *Notification = nullptr;
    TImageList *Images = nullptr;
};

// Returns the first QLabel found under the banner, searching recursively.
QLabel *TextLabel(TMessage *AMessage) {
    return AMessage->findChild<QLabel *>();
}

// Returns the first TGlyph found under the banner, searching recursively.
TGlyph *Icon(TMessage *AMessage) {
    return AMessage->findChild<TGlyph *>();
}

} // namespace

class TestNotifications : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void defaults();
    void durations_data();
    void durations();
    void eachBannerOnItsOwnClock();
    void stacking_data();
    void stacking();
    void clickingTheMiddleClosesTheGap_data();
    void clickingTheMiddleClosesTheGap();
    void clickAnywhereOnTheBanner_data();
    void clickAnywhereOnTheBanner();
    void emptyPartsPassClicksThrough();
    void kinds_data();
    void kinds();
    void icons_data();
    void icons();
    void laterChangesLeaveShownBannersAlone();
    void followsTheWindow();
    void destroyingReleasesEveryBanner_data();
    void destroyingReleasesEveryBanner();
    void shadowsFollowTheirBanners();
    void screenshot();
};

void TestNotifications::initTestCase() {
    // Loaded once before every test, so kinds can check the font family.
    QVERIFY(LoadApplicationFonts());
}

void TestNotifications::defaults() {
    TWindow window;
    QVERIFY(window.Exposed());
    TQiraNotification *area = window.Notification;

    // Run twice: once on a fresh layer and once after RestoreDefaults, showing that
    // RestoreDefaults restores each of these properties and also re-shows the layer, makes it
    // mouse-transparent again, refits it and raises it.
    auto check = [area] {
        QCOMPARE(area->Duration(), 10000);
        QCOMPARE(area->Orientation(), qnoBottom);
        QCOMPARE(area->NotificationHeight(), 40);
        QCOMPARE(area->SuccessColor(), 0xFF00B28Eu);
        QCOMPARE(area->SuccessFontColor(), 0xFFFFFFFFu);
        QCOMPARE(area->WarningColor(), 0xFFEA9B3Eu);
        QCOMPARE(area->WarningFontColor(), 0xFFFFFFFFu);
        QCOMPARE(area->InformationColor(), 0xFF4A5C60u);
        QCOMPARE(area->InformationFontColor(), 0xFFFFFFFFu);
        QCOMPARE(area->ErrorColor(), 0xFFC64840u);
        QCOMPARE(area->ErrorFontColor(), 0xFFFFFFFFu);
        QVERIFY(area->isVisible());
        QVERIFY(area->testAttribute(Qt::WA_TransparentForMouseEvents));
        // The layer fills its parent's whole rectangle.
        QCOMPARE(area->geometry(), area->parentWidget()->rect());
        // The last child is painted on top of its siblings.
        QCOMPARE(area->parentWidget()->children().constLast(), area);
    };
    check();
    QVERIFY(area->Messages().isEmpty());
    QCOMPARE(area->Images(), nullptr);

    area->SetDuration(5);
    area->SetOrientation(qnoTop);
    area->SetNotificationHeight(90);
    area->SetSuccessColor(1);
    area->SetSuccessFontColor(2);
    area->SetWarningColor(3);
    area->SetWarningFontColor(4);
    area->SetInformationColor(5);
    area->SetInformationFontColor(6);
    area->SetErrorColor(7);
    area->SetErrorFontColor(8);
    area->SetImages(window.Images);
    area->hide();
    area->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // Becoming the newest child, the label pushes the layer off the last place, so the second
    // check proves that RestoreDefaults raises the layer again.
    new QLabel(window.Form.get()); // a later control lies above the layer
    area->RestoreDefaults();
    check();
    // RestoreDefaults leaves the image list as it was.
    QCOMPARE(area->Images(), window.Images);
}

void TestNotifications::durations_data() {
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("aDuration");
    QTest::addColumn<int>("lifetime"); // 0: no timer

    // Rule shown by these rows: an explicit duration of zero or less falls back to Duration, and
    // when that result is 0 no timer runs at all.
    QTest::newRow("minus one takes Duration") << 400 << -1 << 400;
    QTest::newRow("zero takes Duration") << 400 << 0 << 400;
    QTest::newRow("very negative takes Duration") << 400 << -5000 << 400;
    QTest::newRow("explicit beats Duration") << 400 << 100 << 100;
    QTest::newRow("explicit with no default timer") << 0 << 150 << 150;
    QTest::newRow("Duration 0 keeps it") << 0 << 0 << 0;
    QTest::newRow("Duration 0 keeps it, minus one") << 0 << -1 << 0;
}

void TestNotifications::durations() {
    QFETCH(int, duration);
    QFETCH(int, aDuration);
    QFETCH(int, lifetime);
    TWindow window;
    QVERIFY(window.Exposed());
    window.Notification->SetDuration(duration);
    // The second argument is the banner's own duration; -1 as the third gives no image index.
    window.Notification->Information(QStringLiteral("Aviso"), aDuration, -1);
    // A QPointer becomes null once the banner is deleted, which lets the test observe the
    // deletion.
    QPointer<TMessage> message = window.Last();

    QCOMPARE(message->Timer()->isActive(), lifetime > 0);
    if (lifetime > 0) {
        QVERIFY(message->Timer()->isSingleShot());
        QCOMPARE(message->Timer()->interval(), lifetime);
        // The banner deletes itself once its single-shot timer fires; 10 s leaves ample room over
        // lifetimes of at most 400 ms.
        QTRY_VERIFY_WITH_TIMEOUT(message.isNull(), 10000);
        QVERIFY(window.Notification->Messages().isEmpty());
        return;
    }
    // 600 ms is longer than any lifetime in the rows, so a banner without a timer must still be
    // there.
    QTest::qWait(600);
    QVERIFY(!message.isNull());
    QVERIFY(message->isVisible());
    // A click drops the banner from Messages() at once, while its deletion is awaited separately
    // below.
    window.ClickAt(message->geometry().center());
    QVERIFY(window.Notification->Messages().isEmpty());
    QTRY_VERIFY(message.isNull());
}

// The order in which the banners go shows that each keeps its own time: a short explicit one
// leaves before the default, and a later banner does not restart the earlier ones.
void TestNotifications::eachBannerOnItsOwnClock() {
    TWindow window;
    QVERIFY(window.Exposed());
    TQiraNotification *area = window.Notification;
    // Expected removal order: the 100 ms banner first, then the one at 450 ms, then the default of
    // 900 ms.
    area->SetDuration(900);
    area->Success(QStringLiteral("padrão"), -1, -1);
    area->Warning(QStringLiteral("curto"), 100, -1);
    area->Error(QStringLiteral("médio"), 450, -1);
    QCOMPARE(area->Messages().size(), 3);
    for (TMessage *message : area->Messages()) {
        QVERIFY(message->isVisible());
    }
    QCOMPARE(area->Messages().at(0)->Timer()->interval(), 900);

    QStringList removed;
    QObject context; // goes first, taking the recorders with it
    for (TMessage *message : area->Messages()) {
        // The text is captured now, because Message() cannot be called on an object that is
        // already being destroyed.
        connect(message, &QObject::destroyed, &context,
                [&removed, name = message->Message()] { removed << name; });
    }
    // The list grows in removal order, so comparing the whole list checks the order.
    QTRY_COMPARE_WITH_TIMEOUT(removed, (QStringList{"curto", "médio", "padrão"}), 10000);
    QVERIFY(area->Messages().isEmpty());
}

void TestNotifications::stacking_data() {
    QTest::addColumn<TQiraNotificationOrientation>("orientation");
    QTest::addColumn<int>("bottomMargin");

    QTest::newRow("bottom") << qnoBottom << 0;
    QTest::newRow("bottom, clear of a footer") << qnoBottom << 50;
    QTest::newRow("top") << qnoTop << 0;
}

void TestNotifications::stacking() {
    QFETCH(TQiraNotificationOrientation, orientation);
    QFETCH(int, bottomMargin);
    TWindow window;
    QVERIFY(window.Exposed());
    TQiraNotification *area = window.Notification;
    // A bottom contents margin lifts bottom banners, as a footer would need.
    area->setContentsMargins(0, 0, 0, bottomMargin);
    area->SetOrientation(orientation);

    // The same text twice gives two banners.
    area->Information(QStringLiteral("Mesmo texto"), -1, -1);
    TMessage *older = window.Last();
    const QRect first = older->geometry();
    // Left 8, width 480 - 16 = 464, height 40 (the default NotificationHeight).
    QCOMPARE(first.left(), 8);
    QCOMPARE(first.width(), WindowWidth - 16);
    QCOMPARE(first.height(), 40);
    if (orientation == qnoBottom) {
        // With no margin the bottom edge is at 320 - 8 = 312, so the top is at 272; with a 50 px
        // margin the top is at 222.
        QCOMPARE(first.top() + first.height(), WindowHeight - bottomMargin - 8);
    } else {
        QCOMPARE(first.top(), 8);
    }

    area->Information(QStringLiteral("Mesmo texto"), -1, -1);
    TMessage *newer = window.Last();
    // Equal texts are not merged, and Messages() keeps the oldest first.
    QCOMPARE(area->Messages(), (QList<TMessage *>{older, newer}));
    QVERIFY(newer != older);
    QCOMPARE(newer->geometry().size(), first.size());
    if (orientation == qnoBottom) {
        QCOMPARE(older->geometry(), first);
        // At the bottom the older banner stays in place and the newer one stacks above it: its top
        // is 272 - 8 - 40 = 224.
        QCOMPARE(newer->geometry().top() + newer->height() + 8, first.top());
    } else {
        // At the top the newer banner takes the edge slot at y 8 and pushes the older one down by
        // 48 to y 56.
        QCOMPARE(newer->geometry().top(), 8);
        QCOMPARE(older->geometry(), first.translated(0, 40 + 8));
    }
}

void TestNotifications::clickingTheMiddleClosesTheGap_data() {
    QTest::addColumn<TQiraNotificationOrientation>("orientation");

    QTest::newRow("bottom") << qnoBottom;
    QTest::newRow("top") << qnoTop;
}

void TestNotifications::clickingTheMiddleClosesTheGap() {
    QFETCH(TQiraNotificationOrientation, orientation);
    TWindow window;
    QVERIFY(window.Exposed());
    TQiraNotification *area = window.Notification;
    area->SetOrientation(orientation);
    // Duration 0 keeps any banner from timing out during the test.
    area->SetDuration(0);
    area->Success(QStringLiteral("A"), -1, -1);
    area->Success(QStringLiteral("B"), -1, -1);
    area->Success(QStringLiteral("C"), -1, -1);
    TMessage *a = area->Messages().at(0);
    QPointer<TMessage> b = area->Messages().at(1);
    TMessage *c = area->Messages().at(2);
    const QRect placeOfA = a->geometry();
    const QRect placeOfB = b->geometry();
    const QRect placeOfC = c->geometry();
    // The middle banner lies between the other two.
    QCOMPARE(qAbs(placeOfA.top() - placeOfC.top()), 2 * (40 + 8));

    window.ClickAt(b->geometry().center());
    QCOMPARE(area->Messages(), (QList<TMessage *>{a, c}));
    // The clicked banner may already be deleted, or only hidden until its deletion.
    QVERIFY(b.isNull() || b->isHidden());
    // The banner next to the edge stays; the outer one moves into the gap.
    if (orientation == qnoBottom) {
        // At the bottom, A (the oldest) sits at the edge; at the top, C (the newest) does.
        QCOMPARE(a->geometry(), placeOfA);
        QCOMPARE(c->geometry(), placeOfB);
    } else {
        QCOMPARE(c->geometry(), placeOfC);
        QCOMPARE(a->geometry(), placeOfB);
    }
    QTRY_VERIFY(b.isNull());
}

void TestNotifications::clickAnywhereOnTheBanner_data() {
    QTest::addColumn<QString>("part");

    QTest::newRow("fill") << "fill";
    QTest::newRow("icon") << "icon";
    QTest::newRow("text") << "text";
}

void TestNotifications::clickAnywhereOnTheBanner() {
    QFETCH(QString, part);
    TWindow window;
    QVERIFY(window.Exposed());
    window.Notification->SetImages(window.Images);
    // Image index 3 is the fourth icon in the list.
    window.Notification->Error(QStringLiteral("Falha de comunicação"), -1, 3);
    QPointer<TMessage> message = window.Last();
    // The whole banner lies over ButtonBelow, so any click that leaked through would show in the
    // spies.
    QVERIFY(window.ButtonBelow->geometry().contains(message->geometry()));

    // 3 px in from the right edge at half height: past the label's right edge, which ends 8 px in,
    // so this point hits bare fill.
    QPoint point = message->geometry().topRight() + QPoint(-3, message->height() / 2);
    if (part == QLatin1String("icon")) {
        QVERIFY(Icon(message)->isVisible());
        point = Icon(message)->mapTo(window.Form.get(), Icon(message)->rect().center());
    } else if (part == QLatin1String("text")) {
        // A point inside the label, which is 36 px high.
        point = TextLabel(message)->mapTo(window.Form.get(), QPoint(10, 18));
    }
    QSignalSpy below(window.ButtonBelow, &QPushButton::clicked);
    QSignalSpy pressed(window.ButtonBelow, &QPushButton::pressed);
    window.ClickAt(point);

    QVERIFY(window.Notification->Messages().isEmpty());
    QTRY_VERIFY(message.isNull());
    // A press count of 0 shows that not even the press part of the click reached the button.
    QCOMPARE(pressed.count(), 0);
    QCOMPARE(below.count(), 0);
    // With the banner gone, the same spot belongs to the button again.
    window.ClickAt(point);
    QCOMPARE(below.count(), 1);
}

void TestNotifications::emptyPartsPassClicksThrough() {
    TWindow window;
    QVERIFY(window.Exposed());
    QSignalSpy above(window.ButtonAbove, &QPushButton::clicked);
    QSignalSpy below(window.ButtonBelow, &QPushButton::clicked);
    const QPoint onAbove = window.ButtonAbove->geometry().center();
    // Beside the banners' column, still over the lower button.
    const QPoint besideBanner(3, WindowHeight - 30);

    window.ClickAt(onAbove);
    QCOMPARE(above.count(), 1);

    window.Notification->SetDuration(0);
    window.Notification->Success(QStringLiteral("um"), -1, -1);
    window.Notification->Success(QStringLiteral("dois"), -1, -1);
    QVERIFY(!window.Last()->geometry().contains(besideBanner));
    window.ClickAt(onAbove);
    window.ClickAt(besideBanner);
    QCOMPARE(above.count(), 2);
    QCOMPARE(below.count(), 1);
    // Clicks beside the banners do not close them.
    QCOMPARE(window.Notification->Messages().size(), 2);
}

void TestNotifications::kinds_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRgb>("fill");

    QTest::newRow("Success") << "Success" << QRgb(0xFF00B28E);
    QTest::newRow("Error") << "Error" << QRgb(0xFFC64840);
    QTest::newRow("Warning") << "Warning" << QRgb(0xFFEA9B3E);
    QTest::newRow("Information") << "Information" << QRgb(0xFF4A5C60);
}

void TestNotifications::kinds() {
    QFETCH(QString, kind);
    QFETCH(QRgb, fill);
    TWindow window;
    QVERIFY(window.Exposed());
    TQiraNotification *area = window.Notification;
    // A distinct text colour per kind shows that each kind takes its own.
    area->SetSuccessFontColor(0xFF010203);
    area->SetErrorFontColor(0xFF040506);
    area->SetWarningFontColor(0xFF070809);
    area->SetInformationFontColor(0xFF0A0B0C);
    // Maps each kind to the distinct text colour set just above.
    const QHash<QString, QRgb> fontColors{{"Success", 0xFF010203},
                                          {"Error", 0xFF040506},
                                          {"Warning", 0xFF070809},
                                          {"Information", 0xFF0A0B0C}};
    // Outside text is never read as markup.
    const QString text = QStringLiteral("<b>Equipamento</b> &amp; <img src=x>");
    if (kind == QLatin1String("Success")) {
        area->Success(text, -1, -1);
    } else if (kind == QLatin1String("Error")) {
        area->Error(text, -1, -1);
    } else if (kind == QLatin1String("Warning")) {
        area->Warning(text, -1, -1);
    } else {
        area->Information(text, -1, -1);
    }
    QCOMPARE(area->Messages().size(), 1);
    TMessage *message = window.Last();
    QCOMPARE(message->FillColor(), QColor::fromRgba(fill));
    QCOMPARE(message->TextColor(), fontColors.value(kind));
    QCOMPARE(message->Message(), text);
    QLabel *label = TextLabel(message);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->palette().color(QPalette::WindowText),
             QColor::fromRgba(fontColors.value(kind)));
    QVERIFY(label->wordWrap());
    QCOMPARE(label->alignment(), Qt::AlignLeading | Qt::AlignVCenter);
    QCOMPARE(label->font().family(), QStringLiteral("Nunito Sans"));
    QCOMPARE(label->font().pixelSize(), 16);
    QVERIFY(label->font().bold());
    // With no icon the label spans from 8 to width - 8, from y 2 to y 38 inside the 40 px banner.
    QCOMPARE(label->geometry(), QRect(8, 2, message->width() - 16, 36));

    const QImage shot = window.Form->grab().toImage();
    // topRight() carries the banner's top, so +20 samples the middle row 4 px in from the right,
    // on the fill.
    const QPoint inside = message->geometry().topRight() + QPoint(-4, 20);
    QCOMPARE(QColor(shot.pixel(inside)), QColor::fromRgba(fill));
}

void TestNotifications::icons_data() {
    QTest::addColumn<bool>("withList");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("shown");

    // TWindow supplies icons 0..3 and the test adds an empty slot at 4, so 5 is past the end.
    QTest::newRow("no list") << false << 0 << false;
    QTest::newRow("minus one") << true << -1 << false;
    QTest::newRow("past the end") << true << 5 << false;
    QTest::newRow("empty slot") << true << 4 << false;
    QTest::newRow("first") << true << 0 << true;
    QTest::newRow("last") << true << 3 << true;
}

void TestNotifications::icons() {
    QFETCH(bool, withList);
    QFETCH(int, index);
    QFETCH(bool, shown);
    TWindow window;
    QVERIFY(window.Exposed());
    window.Images->Add(QIcon()); // index 4 holds no image
    if (withList) {
        window.Notification->SetImages(window.Images);
    }
    window.Notification->Information(QStringLiteral("Modo de acesso: Logs"), -1, index);
    TMessage *message = window.Last();
    TGlyph *icon = Icon(message);
    QCOMPARE(icon->isVisible(), shown);
    // The glyph lets clicks through to its banner.
    QVERIFY(icon->testAttribute(Qt::WA_TransparentForMouseEvents));
    QLabel *label = TextLabel(message);
    if (shown) {
        // The icon box starts 16 px in and is 24x40; the label starts after an 8 px gap, at 16 +
        // 24 + 8 = 48.
        QCOMPARE(icon->geometry(), QRect(16, 0, 24, 40));
        QCOMPARE(icon->ImageIndex(), index);
        QCOMPARE(label->geometry().left(), 16 + 24 + 8);
    } else {
        QCOMPARE(label->geometry().left(), 8);
    }
    // right() is inclusive, so width - 9 leaves an 8 px right margin.
    QCOMPARE(label->geometry().right(), message->width() - 8 - 1);
}

void TestNotifications::laterChangesLeaveShownBannersAlone() {
    TWindow window;
    QVERIFY(window.Exposed());
    TQiraNotification *area = window.Notification;
    area->SetImages(window.Images);
    area->Success(QStringLiteral("antes"), -1, 2);
    QPointer<TMessage> before = window.Last();
    const QRect place = before->geometry();

    TImageList otherImages;
    area->SetOrientation(qnoTop);
    area->SetNotificationHeight(60);
    area->SetDuration(150);
    area->SetSuccessColor(0xFF112233);
    area->SetSuccessFontColor(0xFF445566);
    area->SetImages(&otherImages);

    QCOMPARE(before->geometry(), place);
    // The banner posted earlier keeps its orientation, colours, 10000 ms default timer and the
    // icon from the old list.
    QCOMPARE(before->Orientation(), qnoBottom);
    QCOMPARE(before->FillColor(), QColor::fromRgba(0xFF00B28E));
    QCOMPARE(before->TextColor(), 0xFFFFFFFFu);
    QCOMPARE(before->Timer()->interval(), 10000);
    QVERIFY(before->Timer()->isActive());
    QVERIFY(Icon(before)->isVisible());

    area->Success(QStringLiteral("depois"), -1, 2);
    QPointer<TMessage> after = window.Last();
    // A top banner at (8, 8), 464 wide, using the new height of 60.
    QCOMPARE(after->geometry(), QRect(8, 8, WindowWidth - 16, 60));
    QCOMPARE(after->FillColor(), QColor::fromRgba(0xFF112233));
    QCOMPARE(after->TextColor(), 0xFF445566u);
    QCOMPARE(after->Timer()->interval(), 150);
    // otherImages is empty, so index 2 has no picture and the glyph stays hidden.
    QVERIFY(!Icon(after)->isVisible());
    // The new banner along the top leaves the old one at the bottom where it was.
    QCOMPARE(before->geometry(), place);

    // The 150 ms banner goes; the earlier one, on its 10 s timer, stays put.
    QTRY_VERIFY(after.isNull());
    QVERIFY(!before.isNull());
    QCOMPARE(before->geometry(), place);
}

void TestNotifications::followsTheWindow() {
    TWindow window;
    QVERIFY(window.Exposed());
    TQiraNotification *area = window.Notification;
    area->Warning(QStringLiteral("Servidor remoto foi desconectado"), -1, -1);
    TMessage *message = window.Last();

    window.Form->resize(600, 400);
    QCOMPARE(area->geometry(), QRect(0, 0, 600, 400));
    // After the resize the layer refits and the banner is restacked: y = 400 - 8 - 40 = 352, width
    // 600 - 16 = 584.
    QCOMPARE(message->geometry(), QRect(8, 400 - 8 - 40, 600 - 16, 40));

    area->setContentsMargins(0, 0, 0, 50);
    // A new bottom margin restacks it at once: y = 400 - 58 - 40 = 302.
    QCOMPARE(message->geometry(), QRect(8, 400 - 58 - 40, 600 - 16, 40));

    area->hide();
    // Banners hide with the layer; one posted while the layer is hidden stays hidden and appears
    // when the layer is shown.
    QVERIFY(!message->isVisible());
    area->Warning(QStringLiteral("escondido"), -1, -1);
    QVERIFY(!window.Last()->isVisible());
    area->show();
    QVERIFY(message->isVisible());
    QVERIFY(window.Last()->isVisible());
}

void TestNotifications::destroyingReleasesEveryBanner_data() {
    QTest::addColumn<bool>("wholeWindow");

    QTest::newRow("area") << false;
    QTest::newRow("window") << true;
}

void TestNotifications::destroyingReleasesEveryBanner() {
    QFETCH(bool, wholeWindow);
    TWindow window;
    QVERIFY(window.Exposed());
    TQiraNotification *area = window.Notification;
    // Three banners: one timed at 50 ms, one on the 10 s default, and one with no timer at all.
    area->Success(QStringLiteral("curto"), 50, -1);
    area->Error(QStringLiteral("padrão"), -1, -1);
    area->SetDuration(0);
    area->Information(QStringLiteral("sem tempo"), -1, -1);
    // The layer raised again lies above its banners, so the window deletes them first.
    area->RestoreDefaults();
    QList<QPointer<TMessage>> messages;
    QList<QPointer<QTimer>> timers;
    for (TMessage *message : area->Messages()) {
        messages << message;
        timers << message->Timer();
    }

    if (wholeWindow) {
        // One row deletes the whole window; the other deletes only the layer.
        window.Form.reset();
    } else {
        delete area;
    }
    for (int i = 0; i < messages.size(); ++i) {
        // Each banner and its timer are already gone when the delete returns, not later.
        QVERIFY(messages.at(i).isNull());
        QVERIFY(timers.at(i).isNull());
    }
    QTest::qWait(300); // past the shortest lifetime: nothing may fire now
    if (!wholeWindow) {
        // No TRectangle is left under the window, and the next line shows that nothing is left to
        // block clicks.
        QCOMPARE(window.Form->findChildren<TRectangle *>().size(), 0);
        QSignalSpy below(window.ButtonBelow, &QPushButton::clicked);
        window.ClickAt(window.ButtonBelow->geometry().center());
        QCOMPARE(below.count(), 1);
    }
}

// A banner's shadow is a picture under it, not an effect that would redraw the banner at every
// repaint of the view below; it follows its banner and goes away with it.
void TestNotifications::shadowsFollowTheirBanners() {
    TWindow window;
    QVERIFY(window.Exposed());
    TQiraNotification *area = window.Notification;
    area->SetOrientation(qnoTop);
    area->SetDuration(0);
    area->Success(QStringLiteral("A"), -1, -1);
    area->Success(QStringLiteral("B"), -1, -1);
    TMessage *a = area->Messages().at(0);
    QPointer<TMessage> b = area->Messages().at(1);

    // Finds shadows by type anywhere under the window.
    const auto shadows = [&] { return window.Form->findChildren<TCardShadow *>(); };
    const auto checkShadow = [&](TMessage *ABanner) {
        QVERIFY(ABanner->graphicsEffect() == nullptr);
        const QObjectList &siblings = window.Form->children();
        // Banners and shadows are direct children of the window; the shadow must come just before
        // its banner so that it paints just beneath it.
        const qsizetype at = siblings.indexOf(ABanner);
        QVERIFY(at > 0);
        const auto *shadow = qobject_cast<TCardShadow *>(siblings.at(at - 1));
        QVERIFY2(shadow != nullptr, "the banner's shadow is not right under it");
        QVERIFY(shadow->isVisible());
        // Worked numbers: a 464x40 banner at (8, 8) gives a 472x48 shadow at (5, 5).
        QCOMPARE(shadow->geometry(), ABanner->geometry().translated(1, 1).adjusted(-4, -4, 4, 4));
    };
    QCOMPARE(shadows().size(), 2);
    checkShadow(a);
    checkShadow(b);

    // Right of a banner the shadow darkens the window; further down there is none.
    const QImage shot = window.Form->grab().toImage();
    // The column just right of banner A, inside its shadow.
    const int x = a->geometry().right() + 1;
    // At the top the banners sit at y 8 and y 56, so row 220 of the same column has no shadow; the
    // shadowed pixel must be more than 20 grey levels darker.
    QVERIFY(qGray(shot.pixel(x, a->geometry().center().y())) <
            qGray(shot.pixel(x, WindowHeight - 100)) - 20);

    // Removing the newest moves the older banner up, and its shadow with it.
    const QRect placeOfA = a->geometry();
    // In top orientation B is the newest and sits at the edge; removing it moves A up from y 56 to
    // y 8.
    window.ClickAt(b->geometry().center());
    QTRY_VERIFY(b.isNull());
    QVERIFY(a->geometry() != placeOfA);
    // A shadow goes with its banner, possibly after a deferred deletion.
    QTRY_COMPARE(shadows().size(), 1);
    checkShadow(a);
}

// The four kinds stacked over a window, checked by their colours; with MONITOR_SCREENSHOT_DIR
// set the picture is saved there as notifications.png.
void TestNotifications::screenshot() {
    QWidget form;
    form.setWindowTitle(QStringLiteral("Monitor de Catracas"));
    // The 50 px footer is matched by the layer's 50 px bottom margin below.
    form.resize(400, 420);
    form.setStyleSheet(QStringLiteral("QWidget#page { background: #eef1f4; }"
                                      "QLabel#title { color: #263238; font: bold 18px; }"
                                      "QWidget#footer { background: #263238; }"));
    auto *page = new QWidget(&form);
    page->setObjectName(QStringLiteral("page"));
    auto *layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(page);
    auto *footer = new QWidget(&form);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setFixedHeight(50);
    layout->addWidget(footer);
    auto *pageLayout = new QVBoxLayout(page);
    auto *title = new QLabel(QStringLiteral("Logs de todas as catracas"), page);
    title->setObjectName(QStringLiteral("title"));
    pageLayout->addWidget(title);
    auto *logs = new QListWidget(page);
    for (int i = 0; i < 14; ++i) {
        logs->addItem(QStringLiteral("13/12/2026 08:%1:12  Catraca %2  Acesso liberado")
                          .arg(10 + i)
                          .arg(i % 3 + 1));
    }
    pageLayout->addWidget(logs);

    TImageList images;
    AddNotificationIcons(&images);
    auto *area = new TQiraNotification(&form);
    area->SetImages(&images);
    area->setContentsMargins(0, 0, 0, 50);
    area->SetDuration(0);
    // Each image index 0..3 is paired with its kind; posting order fixes the stacking order.
    area->Information(QStringLiteral("Modo de acesso: Administrador"), -1, 0);
    area->Warning(QStringLiteral("Servidor não está gerenciando equipamentos"), -1, 1);
    area->Success(QStringLiteral("Gerente de catracas pareado com sucesso"), -1, 2);
    area->Error(QStringLiteral("Falha de comunicação"), -1, 3);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const QImage shot = form.grab().toImage();
    // Fill colours in posting order, matching Messages().
    const QList<QRgb> fills{0xFF4A5C60, 0xFFEA9B3E, 0xFF00B28E, 0xFFC64840};
    for (int i = 0; i < fills.size(); ++i) {
        const QRect place = area->Messages().at(i)->geometry();
        // The first banner's exclusive bottom is 420 - 50 - 8 = 362, and each later one is 48 px
        // higher: 314, 266, 218.
        QCOMPARE(place.bottom() + 1, 420 - 58 - i * 48);
        QCOMPARE(QColor(shot.pixel(place.right() - 4, place.center().y())),
                 QColor::fromRgba(fills.at(i)));
        // The white icon sits on the banner's colour.
        const QRect icon = QRect(place.left() + 16, place.top() + 8, 24, 24);
        bool white = false;
        // Scans the icon's middle row for any white pixel.
        for (int x = icon.left(); x <= icon.right() && !white; ++x) {
            white = QColor(shot.pixel(x, icon.center().y())) == QColor(Qt::white);
        }
        QVERIFY2(white, qPrintable(QStringLiteral("no icon on banner %1").arg(i)));
    }
    const QString folder = qEnvironmentVariable("MONITOR_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QVERIFY(shot.save(QDir(folder).filePath(QStringLiteral("notifications.png"))));
    }
}

MONITOR_TEST_MAIN(TestNotifications)
#include "tst_notifications.moc"
