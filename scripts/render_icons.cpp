// Renders the icons of src/resources/assets/icons/ into the PNG sizes that desktops look up:
// the application's, velmora.svg, as icons/hicolor/<size>x<size>/apps/velmora.png beside it,
// and its backup file's, application-x-velmora-backup.svg, under mimetypes/ there. The PNGs
// are kept in the repository; run this after changing an SVG: `make icons`.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

namespace {

bool render(const QDir &icons, const QString &name, const QString &context)
{
    QSvgRenderer svg(icons.filePath(name + QStringLiteral(".svg")));
    if (!svg.isValid())
        return false;
    for (const int size : { 16, 32, 48, 64, 128, 256, 512 }) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        const QString folder = icons.filePath(QStringLiteral("hicolor/%1x%1/%2").arg(size).arg(context));
        if (!QDir().mkpath(folder) || !image.save(QDir(folder).filePath(name + QStringLiteral(".png"))))
            return false;
    }
    return true;
}

} // namespace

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
    return render(icons, QStringLiteral("velmora"), QStringLiteral("apps"))
            && render(icons, QStringLiteral("application-x-velmora-backup"), QStringLiteral("mimetypes"))
        ? 0
        : 1;
}
