// Renders the application icon, src/resources/assets/icons/velmora.svg, into the PNG sizes
// that desktops look up (icons/hicolor/<size>x<size>/apps/velmora.png beside it). The PNGs
// are kept in the repository; run this after changing the SVG: `make icons`.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: render_icons ICONS_FOLDER\n";
        return 2;
    }
    const QDir icons(QString::fromLocal8Bit(argv[1]));
    QSvgRenderer svg(icons.filePath(QStringLiteral("velmora.svg")));
    if (!svg.isValid())
        return 1;
    for (const int size : { 16, 32, 48, 64, 128, 256, 512 }) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        const QString folder = icons.filePath(QStringLiteral("hicolor/%1x%1/apps").arg(size));
        if (!QDir().mkpath(folder) || !image.save(QDir(folder).filePath(QStringLiteral("velmora.png"))))
            return 1;
    }
    return 0;
}
