/*
 * Groups the library's sheets into athletes, sorts them by folded surname then name, and shows as
 * rows those matching the search text. regroup rebuilds everything from SheetLibrary::sheets():
 * athletes::group gives each athlete's sheet positions, tellNamesakesApart adds a distinguishing
 * text to athletes sharing a key, the list is sorted, and refilter picks the visible athletes into
 * m_visible. Athletes store positions into the library's list rather than copies, and every
 * library signal and every changed search query resets the model, so rows are never inserted or
 * moved one at a time.
 */
#include "screens/home/athlete_model.h"
#include "models/wording.h"

#include "data/assessment_definitions.h"
#include "models/athlete_groups.h"
#include "models/sheet_identity.h"
#include "services/sheet_library.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace velmora {

using namespace Qt::StringLiterals;
using identity::foldName;

namespace {

struct SortKey {
    QString surname;
    QString name;
};

SortKey sortKeyOf(const SheetSummary &sheet)
{
    return { foldName(sheet.field(keys::cognome)), foldName(sheet.field(keys::nome)) };
}

int compareKeys(const SortKey &a, const SortKey &b)
{
    // QString compares UTF-16 code units, a prefix first.
    const int bySurname = a.surname.compare(b.surname);
    // The name only breaks ties between equal surnames: "rossi"/"anna" comes before
    // "rossi"/"marco", and "ros" before "rossi".
    return bySurname != 0 ? bySurname : a.name.compare(b.name);
}

} // namespace

// The grid's order applied to two sheets.
int compareAthletesBySurname(const SheetSummary &a, const SheetSummary &b)
{
    return compareKeys(sortKeyOf(a), sortKeyOf(b));
}

AthleteModel::AthleteModel(const SheetLibrary &library, QObject *parent) :
    QAbstractListModel(parent), m_library(library)
{
    // Every library change rebuilds the whole list inside a model reset; the constructor's own
    // regroup needs no reset since nothing can be watching yet.
    const auto regroupAll = [this] {
        beginResetModel();
        regroup();
        endResetModel();
    };
    connect(&library, &SheetLibrary::reset, this, regroupAll);
    connect(&library, &SheetLibrary::inserted, this, regroupAll);
    connect(&library, &SheetLibrary::removed, this, regroupAll);
    connect(&library, &SheetLibrary::changed, this, regroupAll);
    regroup();
}

const SheetSummary &AthleteModel::representative(const Athlete &athlete) const
{
    // The first position of the group stands for the athlete, so athletes::group must never give
    // an empty group.
    return m_library.sheets()[athlete.sheets.first()];
}

void AthleteModel::regroup()
{
    const QList<SheetSummary> &sheets = m_library.sheets();
    m_athletes.clear();
    for (QList<qsizetype> &positions : athletes::group(sheets)) {
        const SheetSummary &sheet = sheets[positions.first()];
        // foldedName, the display name lowercased, serves the phrase match; searchable folds the
        // display name, club and membership number joined by spaces, for the word match.
        m_athletes.append(Athlete { std::move(positions), sheet.displayName().toLower(),
            identity::foldForSearch(
                QStringList { sheet.displayName(), sheet.field(keys::societa), sheet.field(keys::idAtleta) }.join(
                    u' ')) });
    }
    // The distinction is stored on each Athlete, so it stays with it through the sort below.
    tellNamesakesApart();
    // Folded once here rather than at every comparison.
    QList<SortKey> keysOf(m_athletes.size());
    for (qsizetype i = 0; i < m_athletes.size(); ++i)
        keysOf[i] = sortKeyOf(representative(m_athletes[i]));
    // Sorting positions against precomputed keys, then moving each Athlete once; stable_sort keeps
    // athletes with equal keys in the order athletes::group gave.
    QList<qsizetype> order(m_athletes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(
        order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return compareKeys(keysOf[a], keysOf[b]) < 0; });
    QList<Athlete> sorted;
    sorted.reserve(m_athletes.size());
    for (const qsizetype i : std::as_const(order))
        sorted.append(std::move(m_athletes[i]));
    m_athletes = std::move(sorted);
    // Filtering comes last so m_visible indexes into the sorted list.
    refilter();
}

void AthleteModel::tellNamesakesApart()
{
    const QList<SheetSummary> &sheets = m_library.sheets();
    QHash<QString, QList<qsizetype>> byKey;
    for (qsizetype i = 0; i < m_athletes.size(); ++i)
        byKey[representative(m_athletes[i]).athleteKey()].append(i);
    for (const QList<qsizetype> &namesakes : std::as_const(byKey)) {
        if (namesakes.size() < 2)
            continue;
        // Each athlete's birth date and card number: those of its latest sheet that has one.
        struct Known {
            QDate birth;
            QString card;
        };
        QList<Known> known;
        QHash<int, int> years;
        for (const qsizetype i : namesakes) {
            Known marks;
            // Each mark stops at the first sheet in the group that has it, so the birth date and
            // the card number may come from different sheets.
            for (const qsizetype position : std::as_const(m_athletes[i].sheets)) {
                const SheetSummary &sheet = sheets[position];
                if (!marks.birth.isValid())
                    marks.birth = athletes::birthDate(sheet.field(keys::dataNascita));
                if (marks.card.isEmpty())
                    marks.card = sheet.field(keys::idAtleta).trimmed();
            }
            // Only namesakes with a known birth date count toward a year.
            if (marks.birth.isValid())
                ++years[marks.birth.year()];
            known.append(marks);
        }
        for (qsizetype n = 0; n < namesakes.size(); ++n) {
            const Known &marks = known[n];
            QString &text = m_athletes[namesakes[n]].distinction;
            if (marks.birth.isValid()) {
                // Two "Rossi Marco" born in 2008 and 2010 get "classe 2008" and "classe 2010";
                // both born in 2008 get their full dates instead. With no date, a card "123" gives
                // "tessera 123"; with neither, the text stays empty.
                text = years.value(marks.birth.year()) == 1 ? u"classe %1"_s.arg(marks.birth.year())
                                                            : u"nascita %1"_s.arg(dayMonthYearText(marks.birth));
            } else if (!marks.card.isEmpty()) {
                text = u"tessera %1"_s.arg(marks.card);
            }
        }
    }
}

void AthleteModel::refilter()
{
    m_visible.clear();
    m_visible.reserve(m_athletes.size());
    for (int i = 0; i < int(m_athletes.size()); ++i) {
        // An empty query shows every athlete.
        if (m_query.isEmpty() || matches(m_athletes[i]))
            m_visible.append(i);
    }
}

bool AthleteModel::matches(const Athlete &athlete) const
{
    // What "Cognome Nome" holds as typed, or every word typed anywhere in the name, the club
    // and the membership number, accents and case aside.
    if (athlete.foldedName.contains(m_query))
        return true;
    // Words may come in any order: "marco ros" matches "Rossi Marco" since each word is found
    // somewhere. A query with no words matches only through the phrase.
    return !m_words.isEmpty() && std::all_of(m_words.cbegin(), m_words.cend(), [&](const QString &word) {
        return athlete.searchable.contains(word);
    });
}

void AthleteModel::setSearchText(const QString &text)
{
    // The raw text is kept even when its folded query is unchanged; then no reset is sent.
    m_searchText = text;
    const QString query = foldName(text);
    if (query == m_query)
        return;
    beginResetModel();
    m_query = query;
    // The word list is folded again from the already folded query.
    m_words = identity::foldForSearch(query).split(u' ', Qt::SkipEmptyParts);
    refilter();
    endResetModel();
}

int AthleteModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant AthleteModel::data(const QModelIndex &index, int role) const
{
    // Rows past m_visible give an empty value.
    if (!index.isValid() || index.row() >= m_visible.size())
        return {};
    const Athlete &athlete = m_athletes[m_visible[index.row()]];
    const SheetSummary &sheet = representative(athlete);
    const int count = int(athlete.sheets.size());
    switch (role) {
    case Qt::DisplayRole:
        return sheet.displayName();
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole: {
        // For example "Rossi Marco, <sheet count>, classe 2008, <club>", with the distinction and
        // club parts left out when empty.
        QString text = u"%1, %2"_s.arg(sheet.displayName(), wording::sheetCount(count));
        if (!athlete.distinction.isEmpty())
            text += u", "_s + athlete.distinction;
        if (!sheet.field(keys::societa).isEmpty())
            text += u", "_s + sheet.field(keys::societa);
        return text;
    }
    case SheetCountRole:
        return count;
    case ClubRole:
        return sheet.field(keys::societa);
    case HasPhotoRole:
        return sheet.hasPhoto;
    case RepresentativeIdRole:
        return sheet.id;
    case UpdatedAtRole:
        return sheet.updatedAt.toString();
    case DistinctionRole:
        return athlete.distinction;
    case SheetIdsRole: {
        QStringList ids;
        // Ids in the group's order.
        for (const qsizetype i : athlete.sheets)
            ids.append(m_library.sheets()[i].id);
        return ids;
    }
    default:
        return {};
    }
}

// An out-of-range row gives an empty list.
QList<SheetSummary> AthleteModel::sheetsOf(int row) const
{
    QList<SheetSummary> sheets;
    if (row < 0 || row >= m_visible.size())
        return sheets;
    for (const qsizetype i : m_athletes[m_visible[row]].sheets)
        sheets.append(m_library.sheets()[i]);
    return sheets;
}

int AthleteModel::rowOfSheet(const QString &sheetId) const
{
    // Only visible rows are searched, so a sheet of an athlete hidden by the search gives -1.
    for (int row = 0; row < int(m_visible.size()); ++row) {
        for (const qsizetype i : m_athletes[m_visible[row]].sheets) {
            if (m_library.sheets()[i].id == sheetId)
                return row;
        }
    }
    return -1;
}

} // namespace velmora
