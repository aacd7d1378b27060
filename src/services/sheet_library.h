#pragma once

#include "models/athlete_sheet.h"
#include "models/progress.h"
#include "models/sheet_summary.h"
#include "models/technician.h"
#include "velmora_export.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

namespace velmora {

class Clock;
class StoredSheets;

// The list of sheets the home screen shows: summaries in the order last loaded (most
// recently updated first), then the sheets created since, at the end. It creates, opens and
// removes sheets in the database; every operation that fails emits failed() with the cause,
// and the list then holds what is actually stored.
class VELMORA_EXPORT SheetLibrary final : public QObject {
    Q_OBJECT
public:
    explicit SheetLibrary(const Clock &clock, QObject *parent = nullptr);
    ~SheetLibrary() override;

    const QList<SheetSummary> &sheets() const { return m_sheets; }
    // The listed summary of a sheet; nullptr when it is not listed.
    const SheetSummary *find(const QString &id) const;

    // Reads the list anew; false when it could not be read (the list is then unchanged).
    bool reload();

    // A new empty sheet by `author`, stored, then listed at the end. Its id, or nothing.
    std::optional<QString> createSheet(const Technician &author);
    // A new sheet of the athlete of `sourceId`, with its identity and photo, by `author`.
    std::optional<QString> createSheetFor(const QString &sourceId, const Technician &author);
    // The same, continuing from the sheet `latestId`: also its sports profile, equipment and
    // ticks.
    std::optional<QString> createSheetContinuing(const QString &latestId, const Technician &author);

    // The average and coverage of each assessed section (in their order) on each of the sheets
    // `ids`; sheets that cannot be read are left out, without a message.
    QHash<QString, QList<progress::SectionScore>> sectionScores(const QStringList &ids) const;

    // The whole sheet, for the editor; nothing when it cannot be read or no longer exists.
    std::optional<AthleteSheet> open(const QString &id);
    // The photo of a listed sheet, for its card; nothing when it has none or on failure
    // (then without a message: a card without its picture is no reason to interrupt).
    std::optional<QByteArray> photo(const QString &id) const;

    // Deletes the sheets one by one; those that could not be deleted stay listed. The ids
    // actually deleted. What was deleted is kept, exactly as it was stored, until
    // restoreRemoved() or forgetRemoved() (or the next removal); when it cannot be read first,
    // nothing is deleted.
    QStringList remove(const QStringList &ids);
    bool hasRemoved() const { return m_removed != nullptr; }
    // Puts the sheets of the last removal back, in one transaction, and lists them again. The
    // ids restored; none on failure (then the removal is still kept).
    QStringList restoreRemoved();
    void forgetRemoved();

    // A sheet changed elsewhere (by the editor): its listed summary follows.
    void update(const SheetSummary &summary);
    // The listed summary of a sheet becomes what the database holds (after edits were lost).
    void refresh(const QString &id);

Q_SIGNALS:
    // The whole list was replaced.
    void reset();
    // A sheet was appended at `index`.
    void inserted(qsizetype index);
    void removed(const QStringList &ids);
    void changed(const QString &id);
    // An operation failed; `message` says why, in Italian.
    void failed(const QString &message);

private:
    std::optional<QString> store(AthleteSheet sheet, const Technician &author);
    void reindex();

    const Clock &m_clock;
    QList<SheetSummary> m_sheets;
    QHash<QString, qsizetype> m_positions;
    std::unique_ptr<StoredSheets> m_removed;
};

} // namespace velmora
