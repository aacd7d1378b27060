/*
 * Implements the platform services with Qt's native dialogs, each parented to the active window.
 * Every chooser returns nullopt when its dialog is cancelled, which shows as an empty path. The
 * file choosers take their starting folder from dialogFolders for the extension list and record
 * each real choice there. openFile and saveFile build on the choosers and pass the chosen path to
 * readWholeFile or writeFileAtomically. print runs the print dialog and hands the chosen pages to
 * the source as a zero-based range.
 */
#include "qt_platform.h"

#include "models/error.h"
#include "platform/atomic_file.h"
#include "platform/file_access.h"
#include "platform/machine_settings.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// Builds a dialog filter from an extension list: the upper-cased names joined by commas, then the
// patterns joined by spaces. For example, {"pdf", "csv"} gives "PDF, CSV (*.pdf *.csv)".
QString filterFor(const QStringList &extensions)
{
    QStringList patterns;
    for (const auto &extension : extensions)
        patterns.append(u"*."_s + extension);
    return u"%1 (%2)"_s.arg(extensions.join(u", "_s).toUpper(), patterns.join(u' '));
}

} // namespace

std::optional<QString> QtPlatform::chooseFileToOpen(const QStringList &extensions)
{
    const QString path = QFileDialog::getOpenFileName(
        QApplication::activeWindow(), QString(), dialogFolders::startFolder(extensions), filterFor(extensions));
    // Only a real choice reaches remember; a cancel records nothing.
    if (path.isEmpty())
        return std::nullopt;
    dialogFolders::remember(extensions, path);
    return path;
}

std::optional<OpenedFile> QtPlatform::openFile(const QStringList &extensions)
{
    const std::optional<QString> path = chooseFileToOpen(extensions);
    if (!path)
        return std::nullopt;
    // Refuses a pipe, a device or a file too large to be anything the application opens,
    // before reading it, with the cause in Italian.
    return readWholeFile(*path);
}

std::optional<QString> QtPlatform::chooseFileToSave(
    const QString &title, const QString &proposedName, const QStringList &extensions)
{
    // The proposed name is joined to the start folder, so the dialog opens there with the name
    // already filled in.
    QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), title,
        QDir(dialogFolders::startFolder(extensions)).filePath(proposedName), filterFor(extensions));
    if (path.isEmpty())
        return std::nullopt;
    dialogFolders::remember(extensions, path);
    const QString suffix = QFileInfo(path).suffix();
    // Appends the first extension when the typed name has none of the listed ones, compared
    // case-insensitively. With {"pdf"}, "report" becomes "report.pdf" and "report.PDF" stays as it
    // is, while "report.txt" becomes "report.txt.pdf".
    if (!extensions.isEmpty() && !extensions.contains(suffix, Qt::CaseInsensitive))
        path += u'.' + extensions.first();
    return path;
}

std::optional<QString> QtPlatform::saveFile(
    const QString &title, const QString &proposedName, const QStringList &extensions, const QByteArray &bytes)
{
    // With nothing to write, no dialog is shown and the result matches a cancel.
    if (bytes.isEmpty())
        return std::nullopt;
    std::optional<QString> path = chooseFileToSave(title, proposedName, extensions);
    if (path)
        writeFileAtomically(*path, bytes);
    return path;
}

bool QtPlatform::print(const QString &documentName, const PrintSource &source)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // The pages carry their own margins: painted from the paper's corner, at their full size.
    printer.setFullPage(true);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    // The dialog numbers pages from 1, so it offers 1 to pageCount.
    dialog.setMinMax(1, source.pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Converts the choice to inclusive zero-based indices and uses all pages unless a range was
    // given. For example, with 5 pages a range of 2–9 gives first 1, and last is clamped to 4.
    int first = 0;
    int last = source.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::clamp(printer.fromPage() - 1, 0, last);
        last = std::clamp(printer.toPage() - 1, first, last);
    }
    source.paint(printer, first, last);
    return true;
}

std::optional<QString> QtPlatform::chooseFolder(const QString &title, const QString &start)
{
    // An empty result means the dialog was cancelled. Unlike the file choosers, this records no
    // folder; the caller supplies the start.
    const QString path = QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, start);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

bool QtPlatform::showFolder(const QString &path)
{
    // Opens the folder through a file URL in the desktop's file manager. The result is false when
    // the desktop could not open it.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace velmora
