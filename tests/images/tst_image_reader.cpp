// Pictures as a coach's files come: photos of any size a phone takes, turned by EXIF, and
// files cut short, for the editor's photo and the organization's logo alike.
#include "images/image_reader.h"
#include "screens/editor/photo_tile.h"
#include "support/test_images.h"

#include <QPainter>
#include <QTest>

using namespace velmora;
using namespace velmora::testing;
using namespace Qt::StringLiterals;

namespace {

// A photo with some detail, so that it compresses as a real one would, not to a few bytes.
QByteArray photo(QSize size, QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone)
{
    // The base colour covers the whole picture; the stripes below are painted over it.
    QImage image = filledImage(size, QColor(200, 170, 120));
    QPainter painter(&image);
    // Stripes 13 px wide start every 97 px; on a 300 px wide photo they start at x = 0, 97, 194
    // and 291, and the last one is clipped to 9 px.
    for (int x = 0; x < size.width(); x += 97)
        painter.fillRect(x, 0, 13, size.height(), QColor(30, 60, 90));
    // Painting is ended before the image is encoded, so the encoder sees the finished stripes.
    painter.end();
    // The turn goes to encodedImage with the bytes, so a reader must apply it itself: the rotated
    // rows below expect width and height swapped.
    return encodedImage(image, "jpeg", turn);
}

} // namespace

class TestImageReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("maxSide");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("small, as it is") << photo(QSize(300, 200)) << 2048 << QSize(300, 200);
        // maxSide only shrinks: 300 × 200 under a limit of 4096 stays 300 × 200.
        QTest::newRow("never enlarged") << photo(QSize(300, 200)) << 4096 << QSize(300, 200);
        QTest::newRow("turned by EXIF") << photo(QSize(300, 200), QImageIOHandler::TransformationRotate90) << 2048
                                        << QSize(200, 300);
        // 3000 × 2000 turned by 270° stands 2000 × 3000; fitting its longer side to 600 gives 400
        // × 600.
        QTest::newRow("turned and scaled")
            << photo(QSize(3000, 2000), QImageIOHandler::TransformationRotate270) << 600 << QSize(400, 600);
        // 64 × 32 with a 16 px limit keeps its 2:1 ratio, so 16 × 8.
        QTest::newRow("png") << encodedImage(filledImage(QSize(64, 32), Qt::red), "png") << 16 << QSize(16, 8);
        const QByteArray whole = photo(QSize(400, 300));
        // An invalid expected size marks bytes that must be refused, both by read and by
        // isReadable.
        QTest::newRow("jpeg cut short") << whole.left(whole.size() * 2 / 3) << 2048 << QSize();
        QTest::newRow("jpeg without its end marker") << whole.left(whole.size() - 2) << 2048 << QSize();
        QTest::newRow("not a picture") << QByteArray("una foto, forse") << 2048 << QSize();
        QTest::newRow("nothing") << QByteArray() << 2048 << QSize();
    }
    void read()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, maxSide);
        QFETCH(QSize, expected);
        const QImage image = images::read(bytes, maxSide);
        // A refused read is expected to be a null QImage, whose size is 0 × 0 rather than invalid,
        // hence the mapping.
        QCOMPARE(image.size(), expected.isValid() ? expected : QSize(0, 0));
        QCOMPARE(images::isReadable(bytes), expected.isValid());
    }

    void size_isUpright()
    {
        QCOMPARE(images::size(photo(QSize(300, 200), QImageIOHandler::TransformationRotate90)), QSize(200, 300));
        QCOMPARE(images::size(photo(QSize(300, 200))), QSize(300, 200));
        const QByteArray whole = photo(QSize(300, 200));
        // Half a file must not yield a size, even though its header is whole.
        QVERIFY(!images::size(whole.left(whole.size() / 2)).isValid());
    }

    // The sizes of current phones' cameras: Qt alone refuses them (its memory limit for one
    // picture); read scaled, they are accepted and stored at 2048 px.
    void phonePhotos_areAcceptedScaled_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("48 MP") << QSize(8000, 6000);
        QTest::newRow("108 MP") << QSize(12000, 9000);
    }
    void phonePhotos_areAcceptedScaled()
    {
        QFETCH(QSize, size);
        const QByteArray bytes = photo(size);
        // The full camera size must still be reported, even though the decoded image is kept
        // smaller.
        QCOMPARE(images::size(bytes), size);
        const photos::Choice choice = photos::prepare(u"IMG_0001.jpg"_s, bytes);
        QVERIFY2(choice.bytes, qPrintable(choice.message));
        // Both rows are 4:3, so 8000 × 6000 and 12000 × 9000 both fit the 2048 box as 2048 × 1536,
        // which is why one message text serves both.
        QCOMPARE(images::size(*choice.bytes), size.scaled(2048, 2048, Qt::KeepAspectRatio));
        QVERIFY2(choice.message.contains(u"ridotta a 2048 × 1536 pixel"_s), qPrintable(choice.message));
        // The 96 px square thumbnail is made from the same oversized bytes.
        QCOMPARE(images::coverSquare(bytes, 96).size(), QSize(96, 96));
    }

    void photoCutShort_isRefused()
    {
        const QByteArray whole = photo(QSize(640, 480));
        const photos::Choice choice = photos::prepare(u"IMG_0002.jpg"_s, whole.left(whole.size() / 2));
        // A truncated photo gives no bytes, and its message names the file as it was given.
        QVERIFY(!choice.bytes);
        QCOMPARE(choice.message, u"Il file IMG_0002.jpg non è un’immagine leggibile."_s);
        QVERIFY(images::coverSquare(whole.left(whole.size() / 2), 96).isNull());
    }
};

QTEST_MAIN(TestImageReader)
#include "tst_image_reader.moc"
