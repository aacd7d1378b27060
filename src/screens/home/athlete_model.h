#pragma once

#include "models/sheet_summary.h"
#include "velmora_export.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

namespace velmora {

class SheetLibrary;

// Orders two sheets by surname, then name: each trimmed and folded to lower case, compared
// code unit by code unit (no locale), so an accented capital sorts after z. Negative,
// zero or positive.
VELMORA_EXPORT int compareAthletesBySurname(const SheetSummary &a, const SheetSummary &b);

// The athletes of the library, one row each: the sheets of one athlete (athletes::group, which
// keeps namesakes apart), in list order, the first of them representing the athlete. Rows are the athletes whose
// display name contains the search text, or whose name, club and membership number hold each word of it (accents and
// case aside), ordered by surname and name.
class VELMORA_EXPORT AthleteModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SheetCountRole = Qt::UserRole + 1,
        ClubRole,
        HasPhotoRole,
        RepresentativeIdRole,
        SheetIdsRole,
        UpdatedAtRole,
        // What tells the athlete from a namesake ("classe 1984", "tessera FT-2"); empty when
        // no other athlete has the name.
        DistinctionRole,
    };

    explicit AthleteModel(const SheetLibrary &library, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Keeps the athletes whose display name holds `text`, trimmed and folded.
    void setSearchText(const QString &text);
    QString searchText() const { return m_searchText; }
    // Whether the search text, trimmed, is not empty.
    bool isSearching() const { return !m_query.isEmpty(); }

    // The summaries of the athlete in `row`, in list order.
    QList<SheetSummary> sheetsOf(int row) const;
    // The row of the athlete whose sheets include `sheetId`; -1 when none is shown.
    int rowOfSheet(const QString &sheetId) const;

private:
    struct Athlete {
        QList<qsizetype> sheets; // positions in the library's list
        QString foldedName;
        // Name, club and membership number, folded for the search.
        QString searchable;
        QString distinction;
    };

    void regroup();
    void tellNamesakesApart();
    void refilter();
    bool matches(const Athlete &athlete) const;
    const SheetSummary &representative(const Athlete &athlete) const;

    const SheetLibrary &m_library;
    QList<Athlete> m_athletes; // sorted
    QList<int> m_visible; // indexes into m_athletes
    QString m_searchText;
    QString m_query;
    QStringList m_words;
};

} // namespace velmora
