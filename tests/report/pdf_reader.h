#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velmora::testing {

// Reads a PDF back with poppler's tools, as a reader of the file would see it.
class PdfReader {
public:
    // Writes `pdf` into a temporary file for the tools; fails the calling test when they cannot run.
    explicit PdfReader(const QByteArray &pdf);
    ~PdfReader();
    PdfReader(const PdfReader &) = delete;
    PdfReader &operator=(const PdfReader &) = delete;

    bool isValid() const { return m_valid; }
    int pageCount() const { return int(m_pages.size()); }
    // The text of page `index` (from 0), in reading order with the layout kept.
    const QString &page(int index) const { return m_pages.at(index); }
    const QStringList &pages() const { return m_pages; }
    // pdfinfo's "Key: value" lines.
    QString info(const QString &key) const;
    // pdffonts' table of embedded fonts.
    const QString &fonts() const { return m_fonts; }
    QString path() const { return m_path; }

private:
    QString m_path;
    QString m_info;
    QString m_fonts;
    QStringList m_pages;
    bool m_valid = false;
};

// The stdout of a program, or a null string when it failed.
QString runTool(const QString &program, const QStringList &arguments);

} // namespace velmora::testing
