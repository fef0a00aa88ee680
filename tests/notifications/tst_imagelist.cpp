/*
 * Checks that TImageList hands out indices in order from zero and answers queries about them. It
 * also checks that TGlyph shows itself only while it has both a list and an index that holds a
 * picture, and that it scales that picture to fit its box and centres it. Finally it checks that
 * AddNotificationIcons fills a list with four distinct white shapes on a transparent ground.
 */
#include "notifications/uImageList.h"
#include "notifications/uNotificationIcons.h"
#include "support/TestSupport.h"

#include <QPainter>
#include <QPixmap>

namespace {

// A solid square, so any pixel sampled inside it shows which image was drawn.
QPixmap Square(const QSize &ASize, const QColor &AColor) {
    QPixmap pixmap(ASize);
    pixmap.fill(AColor);
    return pixmap;
}

} // namespace

class TestImageList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void indices();
    void glyphShowsOnlyAnImage();
    void glyphFitsAndCentres();
    void notificationIcons();
};

void TestImageList::indices() {
    TImageList images;
    QCOMPARE(images.Count(), 0);
    // Add returns the index of the slot it just created.
    QCOMPARE(images.Add(QIcon(Square({8, 8}, Qt::red))), 0);
    // An empty icon still takes a slot, so the blue icon after it gets index 2, not 1.
    QCOMPARE(images.Add(QIcon()), 1);
    QCOMPARE(images.Add(QIcon(Square({8, 8}, Qt::blue))), 2);
    QCOMPARE(images.Count(), 3);

    QVERIFY(images.HasImage(0));
    QVERIFY(!images.HasImage(1)); // a slot without a picture
    QVERIFY(images.HasImage(2));
    // Indices outside 0..Count()-1 on either side report no image, and Image() on them gives a
    // null icon rather than failing.
    QVERIFY(!images.HasImage(-1));
    QVERIFY(!images.HasImage(3));
    QVERIFY(images.Image(3).isNull());
    // Sampling the centre of the 8x8 picture shows that Image(2) returns the icon stored at that
    // index.
    QCOMPARE(images.Image(2).pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::blue));
}

void TestImageList::glyphShowsOnlyAnImage() {
    TImageList images;
    images.Add(QIcon(Square({8, 8}, Qt::red)));
    QWidget form;
    auto *glyph = new TGlyph(&form);
    form.show();
    // The form is shown, but a glyph with neither list nor index stays hidden.
    QVERIFY(glyph->isHidden());

    glyph->SetImageIndex(0);
    QVERIFY(glyph->isHidden()); // no list yet
    glyph->SetImages(&images);
    // The index set earlier is kept, so giving the glyph a list is enough to show it.
    QVERIFY(glyph->isVisible());
    glyph->SetImageIndex(1);
    // Index 1 is past the end of this one-image list.
    QVERIFY(glyph->isHidden());
    glyph->SetImageIndex(0);
    // Taking the list away hides the glyph again, even with a valid index.
    glyph->SetImages(nullptr);
    QVERIFY(glyph->isHidden());
}

// A wide box draws a square image as large as its height allows, in the middle.
void TestImageList::glyphFitsAndCentres() {
    TImageList images;
    images.Add(QIcon(Square({8, 8}, Qt::red)));
    QWidget form;
    form.setStyleSheet(QStringLiteral("background: white"));
    form.resize(60, 20);
    auto *glyph = new TGlyph(&form);
    glyph->setGeometry(0, 0, 60, 20);
    glyph->SetImages(&images);
    glyph->SetImageIndex(0);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const QImage shot = glyph->grab().toImage();
    // Worked numbers: an 8x8 image in a 60x20 box scales to 20x20 and is centred at x = (60-20)/2
    // = 20, covering columns 20..39 and rows 0..19.
    QCOMPARE(shot.pixelColor(30, 10), QColor(Qt::red));
    // These two points lie just inside the image's corners; the next two lie just outside its left
    // and right edges.
    QCOMPARE(shot.pixelColor(21, 1), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(38, 18), QColor(Qt::red));
    QVERIFY(shot.pixelColor(18, 10) != QColor(Qt::red));
    QVERIFY(shot.pixelColor(42, 10) != QColor(Qt::red));
}

// Four distinct white pictures on a transparent ground, in the order banners refer to them.
void TestImageList::notificationIcons() {
    TImageList images;
    AddNotificationIcons(&images);
    QCOMPARE(images.Count(), 4);
    QList<QImage> pictures;
    for (int i = 0; i < images.Count(); ++i) {
        QVERIFY(images.HasImage(i));
        const QImage picture =
            images.Image(i).pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(picture.size(), QSize(24, 24));
        int opaque = 0;
        int clear = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                // Only fully opaque pixels must be white; partly transparent edge pixels are
                // counted in neither total.
                if (pixel.alpha() == 255) {
                    ++opaque;
                    QCOMPARE(pixel.rgb(), QColor(Qt::white).rgb());
                } else if (pixel.alpha() == 0) {
                    ++clear;
                }
            }
        }
        // Of the 576 pixels in 24x24, more than 20 opaque and more than 200 clear rules out both a
        // blank and a solid picture.
        QVERIFY(opaque > 20);
        QVERIFY(clear > 200);
        // Each picture is compared with the earlier ones, so all four must differ.
        QVERIFY(!pictures.contains(picture));
        pictures << picture;
    }
}

MONITOR_TEST_MAIN(TestImageList)
#include "tst_imagelist.moc"
