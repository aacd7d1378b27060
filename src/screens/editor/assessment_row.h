#pragma once

#include "data/assessment_definitions.h"
#include "velmora_export.h"
#include "widgets/card.h"

#include <optional>

namespace velmora {

class ChoiceField;
class SheetSession;
class TextArea;

// Where the four columns of an assessment row stand, for the rows and their headings.
struct VELMORA_EXPORT RowColumns {
    // The section width from which a row stands on one line under column headings.
    static constexpr int wideFrom = 760;
    // The inner margin of a row's card.
    static constexpr int inset = 12;
    static constexpr int scoreWidth = 72;
    static constexpr int priorityWidth = 140;
    static constexpr int gap = 8;

    int itemX, itemWidth, scoreX, earlierX, priorityX, notesX, notesWidth;
    // For the width inside a row's card; with an earlier sheet to compare with, a column
    // `earlierWidth` wide after the score's.
    static RowColumns forInnerWidth(int inner, int earlierWidth = 0);
    // The room of an earlier score and its change ("prima 3 · +1") in `font`.
    static int earlierWidthFor(const QFont &font);
};

// One assessed item: its number and text, the score (1 to 5) and priority (A, M, B)
// selectors, which offer no empty entry, and the notes, one line growing to three; compared
// with an earlier sheet, the score there and the change beside the score's selector. Bound
// to its own item for its whole life: object names "score-", "priority-" and
// "assessment-notes-" followed by the item id.
class VELMORA_EXPORT AssessmentRow final : public Card {
    Q_OBJECT
public:
    AssessmentRow(SheetSession &session, int position, const AssessmentDefinition &item, QWidget *parent = nullptr);

    const QString &itemId() const { return m_itemId; }
    ChoiceField &score() const { return *m_score; }
    ChoiceField &priority() const { return *m_priority; }
    TextArea &notes() const { return *m_notes; }
    // Whether the row lays its controls out below the text, each with its own label.
    bool isCompact() const;
    // The item's score on the sheet compared with (0 when it was not scored), or nothing:
    // beside the score, that score and the change since ("prima 3 · +1").
    void setEarlierScore(std::optional<int> score);
    // What stands beside the score; empty without a comparison.
    const QString &earlierText() const { return m_earlierText; }
    // Where it stands, in the row.
    QRect earlierRect() const;
    const QString &text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class RowLayout;
    void showEntry();
    QFont textFont() const;
    QFont earlierFont() const;
    int textHeight(int width) const;

    SheetSession &m_session;
    QString m_itemId;
    // The item's number and wording, painted by the row: a label apiece would cost sixteen
    // widgets a section.
    QString m_text;
    QRect m_textRect;
    QString m_earlierText;
    // Across, in the row; its height is the score selector's.
    int m_earlierX = 0;
    int m_earlierWidth = 0;
    ChoiceField *m_score;
    ChoiceField *m_priority;
    TextArea *m_notes;
    std::optional<int> m_earlierScore;
};

} // namespace velmora
