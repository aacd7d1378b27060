#include "qt_platform.h"

#include "models/error.h"
#include "platform/atomic_file.h"
#include "platform/file_access.h"
#include "platform/machine_settings.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

#include <algorithm>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

QString filterFor(const QStringList &extensions)
{
    QStringList patterns;
    for (const auto &extension : extensions)
        patterns.append(u"*."_s + extension);
    return u"%1 (%2)"_s.arg(extensions.join(u", "_s).toUpper(), patterns.join(u' '));
}

// Rendering beyond this adds nothing a printer shows and costs memory per page.
constexpr int maxPrintDpi = 300;

} // namespace

std::optional<OpenedFile> QtPlatform::openFile(const QStringList &extensions)
{
    const QString path = QFileDialog::getOpenFileName(
        QApplication::activeWindow(), QString(), dialogFolders::startFolder(extensions), filterFor(extensions));
    if (path.isEmpty())
        return std::nullopt;
    dialogFolders::remember(extensions, path);
    // Refuses a pipe, a device or a file too large to be anything the application opens,
    // before reading it, with the cause in Italian.
    return readWholeFile(path);
}

std::optional<QString> QtPlatform::saveFile(
    const QString &title, const QString &proposedName, const QStringList &extensions, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), title,
        QDir(dialogFolders::startFolder(extensions)).filePath(proposedName), filterFor(extensions));
    if (path.isEmpty())
        return std::nullopt;
    dialogFolders::remember(extensions, path);
    const QString suffix = QFileInfo(path).suffix();
    if (!extensions.isEmpty() && !extensions.contains(suffix, Qt::CaseInsensitive))
        path += u'.' + extensions.first();
    writeFileAtomically(path, bytes);
    return path;
}

bool QtPlatform::printPdf(const QString &documentName, const QByteArray &pdfBytes)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;

    QByteArray bytes = pdfBytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() == QPdfDocument::Status::Loading) {
        QEventLoop loop;
        QObject::connect(&document, &QPdfDocument::statusChanged, &loop, [&loop](QPdfDocument::Status status) {
            if (status != QPdfDocument::Status::Loading)
                loop.quit();
        });
        loop.exec();
    }
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() == 0)
        throw Error(u"Il documento da stampare non è un PDF leggibile"_s);

    int first = 0;
    int last = document.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::clamp(printer.fromPage() - 1, 0, last);
        last = std::clamp(printer.toPage() - 1, first, last);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(u"Impossibile avviare la stampa"_s);
    const int dpi = std::min(printer.resolution(), maxPrintDpi);
    for (int page = first; page <= last; ++page) {
        if (page > first)
            printer.newPage();
        const QSizeF points = document.pagePointSize(page);
        const QSize pixels = (points * dpi / 72.0).toSize();
        // QtPdf renders on transparency; printers expect paper white.
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter onWhite(&image);
        onWhite.drawImage(0, 0, document.render(page, pixels));
        onWhite.end();
        QRectF target = printer.pageLayout().paintRectPixels(printer.resolution());
        target.moveTopLeft(QPointF(0, 0));
        QSizeF fitted = points;
        fitted.scale(target.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(QPointF(0, 0), fitted), image);
    }
    painter.end();
    return true;
}

} // namespace velmora
