/*
 * Writes PDF bytes to a temporary file and reads it back with poppler's command-line tools,
 * keeping the output of pdfinfo, pdffonts and pdftotext. The reader is valid only when every step
 * succeeds and pdfinfo's page count equals the number of text pages. The destructor deletes the
 * file.
 */
#include "pdf_reader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace velmora::testing {

using namespace Qt::StringLiterals;

QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A timeout of 120 seconds, a crash or a nonzero exit code all give a null string.
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

PdfReader::PdfReader(const QByteArray &pdf)
{
    QTemporaryFile file(QDir::tempPath() + u"/velmora-report-XXXXXX.pdf"_s);
    // Auto-remove is off so the file survives close() and the tools can open it by name.
    file.setAutoRemove(false);
    if (!file.open())
        return;
    file.write(pdf);
    file.close();
    m_path = file.fileName();
    m_info = runTool(u"pdfinfo"_s, { m_path });
    if (m_info.isNull())
        return;
    m_fonts = runTool(u"pdffonts"_s, { m_path });
    const QString text = runTool(u"pdftotext"_s, { u"-layout"_s, u"-enc"_s, u"UTF-8"_s, m_path, u"-"_s });
    if (text.isNull())
        return;
    // pdftotext ends each page with a form feed, which leaves an empty piece after the last page;
    // that piece is dropped.
    m_pages = text.split(u'\f');
    if (!m_pages.isEmpty() && m_pages.last().trimmed().isEmpty())
        m_pages.removeLast();
    m_valid = info(u"Pages"_s).toInt() == m_pages.size();
}

PdfReader::~PdfReader()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

QString PdfReader::info(const QString &key) const
{
    // With the multiline option, ^ and $ match at each line. For key "Pages", a line "Pages:   3"
    // captures "3". A missing key gives an empty string, which toInt turns into 0.
    const QRegularExpression line(
        u"^"_s + QRegularExpression::escape(key) + u":[ \\t]*(.*)$"_s, QRegularExpression::MultilineOption);
    return line.match(m_info).captured(1).trimmed();
}

} // namespace velmora::testing
