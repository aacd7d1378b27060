/*
 * Keeps the home screen's in-memory list of sheet summaries in step with the database. Each change
 * goes to AthleteRepository first, and the list follows only when it succeeds. Every change is
 * announced by reset, inserted, removed or changed, and every failure by failed(). m_positions
 * maps an id to its index in m_sheets; an append adds one entry, while a removal or a full load
 * rebuilds the map through reindex. The last removal is kept in m_removed until it is restored,
 * forgotten or replaced by another removal.
 */
#include "services/sheet_library.h"

#include "database/app_database.h"
#include "models/clock.h"
#include "models/error.h"
#include "models/progress.h"
#include "repositories/athlete_repository.h"

namespace velmora {

using namespace Qt::StringLiterals;

SheetLibrary::SheetLibrary(const Clock &clock, QObject *parent) : QObject(parent), m_clock(clock) { }

SheetLibrary::~SheetLibrary() = default;

const SheetSummary *SheetLibrary::find(const QString &id) const
{
    const auto it = m_positions.constFind(id);
    // The pointer points into m_sheets and is valid only until the list changes.
    return it == m_positions.cend() ? nullptr : &m_sheets[*it];
}

bool SheetLibrary::reload()
{
    try {
        // When the read throws, the assignment never happens, so the old list stays.
        m_sheets = AthleteRepository().summaries();
    } catch (const std::exception &error) {
        Q_EMIT failed(windowMessage(error));
        return false;
    }
    // The list touched most of the file; the coach's work from here on touches little.
    AppDatabase::instance().releaseMappedPages();
    // The map is rebuilt before reset() so that slots calling find() see the new positions.
    reindex();
    Q_EMIT reset();
    return true;
}

std::optional<QString> SheetLibrary::createSheet(const Technician &author)
{
    return store(AthleteSheet::createEmpty(m_clock), author);
}

std::optional<QString> SheetLibrary::createSheetFor(const QString &sourceId, const Technician &author)
{
    // open() has already emitted failed() when the source sheet is missing or unreadable.
    const std::optional<AthleteSheet> source = open(sourceId);
    if (!source)
        return std::nullopt;
    return store(AthleteSheet::newForAthlete(m_clock, *source), author);
}

std::optional<QString> SheetLibrary::createSheetContinuing(const QString &latestId, const Technician &author)
{
    const std::optional<AthleteSheet> latest = open(latestId);
    if (!latest)
        return std::nullopt;
    return store(AthleteSheet::continuedFrom(m_clock, *latest), author);
}

QHash<QString, QList<progress::SectionScore>> SheetLibrary::sectionScores(const QStringList &ids) const
{
    QHash<QString, QList<progress::SectionScore>> result;
    try {
        // Only the ids the repository returns get an entry. On any exception, whatever was built
        // so far is returned without a message.
        const QHash<QString, QHash<QString, int>> scores = AthleteRepository().scores(ids);
        for (auto it = scores.cbegin(); it != scores.cend(); ++it) {
            QList<progress::SectionScore> &sections = result[it.key()];
            for (const AssessedSection &section : assessedSections())
                sections.append(progress::sectionScore(it.value(), section));
        }
    } catch (const std::exception &) {
        // A chart without its points is no reason to interrupt.
    }
    return result;
}

std::optional<QString> SheetLibrary::store(AthleteSheet sheet, const Technician &author)
{
    sheet.setAuthor(author.firstName, author.lastName);
    // Listed only once stored: a sheet the database refused must not look as if it were kept.
    try {
        // A clock that stands still or steps back repeats an instant: the new sheet takes the
        // next free id, never an existing sheet's place.
        for (qint64 micros = sheet.id().toLongLong(); AthleteRepository().exists(sheet.id());)
            sheet.setId(QString::number(++micros));
        AthleteRepository().create(sheet);
    } catch (const std::exception &error) {
        Q_EMIT failed(windowMessage(error));
        return std::nullopt;
    }
    // The size before the append is the new entry's index.
    m_positions.insert(sheet.id(), m_sheets.size());
    m_sheets.append(sheet.summary());
    Q_EMIT inserted(m_sheets.size() - 1);
    return sheet.id();
}

std::optional<AthleteSheet> SheetLibrary::open(const QString &id)
{
    try {
        if (std::optional<AthleteSheet> sheet = AthleteRepository().find(id))
            return sheet;
        const SheetSummary *listed = find(id);
        // The message names the sheet by its listed description when the sheet is listed, and
        // generically when it is not.
        Q_EMIT failed(u"%1 non è più nel database"_s.arg(listed ? listed->description() : u"la scheda"_s));
    } catch (const std::exception &error) {
        Q_EMIT failed(windowMessage(error));
    }
    return std::nullopt;
}

std::optional<QByteArray> SheetLibrary::photo(const QString &id) const
{
    try {
        return AthleteRepository().photo(id);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QStringList SheetLibrary::remove(const QStringList &ids)
{
    StoredSheets kept;
    try {
        // The snapshot is taken before anything is deleted, so a failed read leaves every sheet in
        // place.
        kept = AthleteRepository().stored(ids);
    } catch (const std::exception &error) {
        Q_EMIT failed(windowMessage(error));
        return {};
    }
    QStringList deleted;
    QString failure;
    for (const QString &id : ids) {
        try {
            AthleteRepository().remove(id);
            deleted.append(id);
        } catch (const std::exception &error) {
            // Each id is deleted on its own. Only the first failure is reported, after the list is
            // updated.
            if (failure.isEmpty())
                failure = windowMessage(error);
        }
    }
    // Only what was actually deleted can be restored. Any earlier removal is replaced here, even
    // by an empty one.
    kept.keepOnly(deleted);
    m_removed = kept.isEmpty() ? nullptr : std::make_unique<StoredSheets>(std::move(kept));
    if (!deleted.isEmpty()) {
        // Removing entries shifts positions, so the index is rebuilt.
        m_sheets.removeIf([&](const SheetSummary &summary) { return deleted.contains(summary.id); });
        reindex();
        Q_EMIT removed(deleted);
    }
    if (!failure.isEmpty())
        Q_EMIT failed(failure);
    return deleted;
}

QStringList SheetLibrary::restoreRemoved()
{
    if (!m_removed)
        return {};
    try {
        AthleteRepository().restore(*m_removed);
    } catch (const std::exception &error) {
        Q_EMIT failed(windowMessage(error));
        return {};
    }
    QStringList ids = m_removed->ids();
    m_removed.reset();
    // The whole list is reloaded, since the restored sheets' places are unknown. If that reload
    // fails it emits failed(), but the ids are still returned.
    reload();
    return ids;
}

void SheetLibrary::forgetRemoved()
{
    m_removed.reset();
}

void SheetLibrary::update(const SheetSummary &summary)
{
    const auto it = m_positions.constFind(summary.id);
    // Sheets that are not listed, and summaries that are unchanged, emit nothing.
    if (it == m_positions.cend() || m_sheets[*it] == summary)
        return;
    m_sheets[*it] = summary;
    Q_EMIT changed(summary.id);
}

void SheetLibrary::refresh(const QString &id)
{
    try {
        // A sheet that is no longer in the database leaves the list unchanged, with no message.
        if (const std::optional<AthleteSheet> stored = AthleteRepository().find(id))
            update(stored->summary());
    } catch (const std::exception &error) {
        Q_EMIT failed(windowMessage(error));
    }
}

void SheetLibrary::reindex()
{
    m_positions.clear();
    m_positions.reserve(m_sheets.size());
    for (qsizetype i = 0; i < m_sheets.size(); ++i)
        m_positions.insert(m_sheets[i].id, i);
}

} // namespace velmora
