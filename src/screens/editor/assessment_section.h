#pragma once

#include "data/assessment_definitions.h"
#include "models/progress.h"
#include "velmora_export.h"

#include <QWidget>

#include <optional>

namespace velmora {

class AssessmentRow;
class AthleteSheet;
class RadarChart;
class RadarLegend;
class SectionHeader;
class SheetSession;

// One of the three assessed sections: its heading bar, the column headings (from a section
// width of 760), one row per item, the section's further fields, and the radar of its
// scores, which follows every score as it is chosen.
class VELMORA_EXPORT AssessmentSection final : public QWidget {
    Q_OBJECT
public:
    AssessmentSection(SheetSession &session, const AssessedSection &section, const QString &subtitle, QWidget *extras,
        QWidget *parent = nullptr);

    const QList<AssessmentRow *> &rows() const { return m_rows; }
    RadarChart &radar() const { return *m_radar; }
    // Whether the column headings show (a section at least 760 wide).
    bool showsColumnHeadings() const;
    SectionHeader &header() const { return *m_header; }

    // Shows `earlier` beside the sheet (nothing: no comparison): its scores as a second
    // polygon under the radar's, with a legend of the two dates, each row's earlier score and
    // change, and the section's average then and now, with what each covers, in its header. The earlier sheet is only
    // read.
    void setComparison(const AthleteSheet *earlier);

private:
    QList<int> scores() const;
    void showComparison();

    SheetSession &m_session;
    const AssessedSection &m_section;
    QWidget *m_headings;
    QList<AssessmentRow *> m_rows;
    SectionHeader *m_header;
    RadarChart *m_radar;
    RadarLegend *m_legend;
    // Copied: the comparison outlives nothing of the page's.
    std::optional<QList<int>> m_earlierScores;
    progress::SectionScore m_earlierScore;
    QString m_earlierDate;
};

} // namespace velmora
