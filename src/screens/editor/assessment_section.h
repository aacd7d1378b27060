#pragma once

#include "data/assessment_definitions.h"
#include "velmora_export.h"

#include <QWidget>

namespace velmora {

class AssessmentRow;
class RadarChart;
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

private:
    QList<int> scores() const;

    SheetSession &m_session;
    const AssessedSection &m_section;
    QWidget *m_headings;
    QList<AssessmentRow *> m_rows;
    RadarChart *m_radar;
};

} // namespace velmora
