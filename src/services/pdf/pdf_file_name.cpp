#include "services/pdf/pdf_file_name.h"

#include "data/assessment_definitions.h"

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// White space as regular expressions' \s knows it (the one rule used in every other place the
// name is made), not QChar::isSpace.
bool isWhiteSpace(char16_t c)
{
    switch (c) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u' ':
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

bool isUnsafe(char16_t c)
{
    return isWhiteSpace(c) || QStringView(u"\\/:*?\"<>|").contains(QChar(c));
}

QString trimmed(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Trimming also knows the next-line control, which \s does not.
    auto blank = [](char16_t c) {
        return isWhiteSpace(c) || c == 0x0085;
    };
    while (start < end && blank(text[start].unicode()))
        ++start;
    while (end > start && blank(text[end - 1].unicode()))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString safeFilePart(const QString &text, const QString &fallback)
{
    QString safe;
    bool inRun = false;
    for (QChar c : trimmed(text)) {
        if (isUnsafe(c.unicode())) {
            if (!inRun)
                safe.append(u'_');
            inRun = true;
        } else {
            safe.append(c);
            inRun = false;
        }
    }
    qsizetype start = 0;
    qsizetype end = safe.size();
    while (start < end && safe[start] == u'_')
        ++start;
    while (end > start && safe[end - 1] == u'_')
        --end;
    safe = safe.mid(start, end - start);
    return safe.isEmpty() ? fallback : safe;
}

QString pdfExportFileName(const AthleteSheet &sheet)
{
    QString season = sheet.f(keys::stagione);
    if (!season.isEmpty() && (season[0] == u's' || season[0] == u'S')) {
        qsizetype end = 1;
        while (end < season.size() && isWhiteSpace(season[end].unicode()))
            ++end;
        season.remove(0, end);
    }
    return safeFilePart(sheet.f(keys::cognome), u"Cognome"_s) + u'_' + safeFilePart(sheet.f(keys::nome), u"Nome"_s)
        + u"_S"_s + safeFilePart(season, u"xxxx"_s) + u".pdf"_s;
}

} // namespace velmora
