#pragma once

#include "velmora_export.h"
#include <QByteArray>
#include <QWidget>

#include <optional>

namespace velmora {

class BackgroundWork;
class ChoiceField;
class Clock;
class DateField;
class SheetSession;
class TextField;

// The band above every section, one line high at every width: the organization's logo in a
// 58 × 58 box (empty without one), and at the right the sheet date and the season, 390 wide
// together, and when the athlete has other sheets the choice of one to compare with
// ("Confronta con") beside them. In a narrow band the logo steps aside and the three share the
// band's width.
class VELMORA_EXPORT HeaderBand final : public QWidget {
    Q_OBJECT
public:
    // The column the band and the sections below share: at most this wide, centred, and
    // this far at least from either side.
    static constexpr int maxContentWidth = 1250;
    static constexpr int sideMargin = 20;

    HeaderBand(
        SheetSession &session, const std::optional<QByteArray> &logo, const Clock &clock, QWidget *parent = nullptr);
    ~HeaderBand() override;

    DateField &dateField() const { return *m_date; }
    TextField &seasonField() const { return *m_season; }
    // Hidden until it is offered something to choose.
    ChoiceField &comparisonField() const { return *m_compare; }
    void showComparisonField(bool shown);
    // Width taken at the right of the sections below (their scroll bar): the band's content
    // lines up with theirs.
    void setTrailingInset(int inset);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeContent();
    void arrangeFields();

    QWidget *m_logo;
    DateField *m_date;
    TextField *m_season;
    ChoiceField *m_compare;
    QWidget *m_group;
    BackgroundWork *m_work;
    bool m_narrow = false;
    int m_inset = 0;
};

} // namespace velmora
