#include "services/pdf/pdf_file_name.h"

#include "data/assessment_definitions.h"

#include <QHash>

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

namespace {

QString namesPart(const QString &surname, const QString &name)
{
    // A leading dot hides the file, and "../x" would read as a path.
    QString safeSurname = safeFilePart(surname, u"Cognome"_s);
    qsizetype hidden = 0;
    while (hidden < safeSurname.size() && (safeSurname[hidden] == u'.' || safeSurname[hidden] == u'_'))
        ++hidden;
    safeSurname = hidden == safeSurname.size() ? u"Cognome"_s : safeSurname.mid(hidden);
    return safeSurname + u'_' + safeFilePart(name, u"Nome"_s);
}

// The name without ".pdf", before it is cut to length.
template<typename Sheet> QString fileStem(const Sheet &sheet)
{
    QString season = sheet.field(keys::stagione);
    if (!season.isEmpty() && (season[0] == u's' || season[0] == u'S')) {
        qsizetype end = 1;
        while (end < season.size() && isWhiteSpace(season[end].unicode()))
            ++end;
        season.remove(0, end);
    }
    return namesPart(sheet.field(keys::cognome), sheet.field(keys::nome)) + u"_S"_s + safeFilePart(season, u"xxxx"_s);
}

// `stem`, cut between two characters where needed, then `ending`, within the limit.
QString cutFileName(const QString &stem, const QString &ending)
{
    qsizetype room = maxFileNameBytes - ending.toUtf8().size();
    qsizetype end = 0;
    while (end < stem.size()) {
        const qsizetype width = stem[end].isHighSurrogate() && end + 1 < stem.size() ? 2 : 1;
        const qsizetype bytes = stem.mid(end, width).toUtf8().size();
        if (bytes > room)
            break;
        room -= bytes;
        end += width;
    }
    return stem.left(end) + ending;
}

QString fileName(const QString &stem, const QString &suffix, ReportKind kind)
{
    return cutFileName(stem, suffix + (kind == ReportKind::Card ? u"_sintesi.pdf"_s : u".pdf"_s));
}

} // namespace

QString athleteFileName(const QString &surname, const QString &name, const QString &ending)
{
    return cutFileName(namesPart(surname, name), ending);
}

QString pdfExportFileName(const AthleteSheet &sheet, ReportKind kind)
{
    return fileName(fileStem(sheet), QString(), kind);
}

QStringList pdfExportFileNames(const QList<SheetSummary> &sheets, ReportKind kind)
{
    // How much of its identity each sheet adds: nothing, its date, its date and its id.
    QList<int> level(sheets.size(), 0);
    QStringList stems;
    for (const SheetSummary &sheet : sheets)
        stems.append(fileStem(sheet));
    const auto nameAt = [&](qsizetype i) {
        QString suffix;
        if (level[i] >= 1)
            suffix += u'_' + safeFilePart(sheets[i].field(keys::dataScheda), u"senza_data"_s);
        if (level[i] >= 2)
            suffix += u'_' + safeFilePart(sheets[i].id, u"senza_id"_s);
        return fileName(stems[i], suffix, kind);
    };
    QStringList names(sheets.size());
    // Names that still clash move up a level together, so no name depends on which of them
    // came first; ids are unique, so this ends.
    for (bool clashing = true; clashing;) {
        QHash<QString, QList<qsizetype>> byName;
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            names[i] = nameAt(i);
            byName[names[i].toCaseFolded()].append(i);
        }
        clashing = false;
        for (const QList<qsizetype> &group : std::as_const(byName)) {
            if (group.size() < 2)
                continue;
            for (qsizetype i : group) {
                if (level[i] < 2) {
                    ++level[i];
                    clashing = true;
                }
            }
        }
    }
    return names;
}

} // namespace velmora
