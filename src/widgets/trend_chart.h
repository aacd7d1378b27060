#pragma once

#include "models/progress.h"
#include "velmora_export.h"

#include <QDate>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace velmora {

// An athlete's progress over their sheets: one line per series (a section's average, 1 to 5)
// on a time axis, each sheet at its date so that gaps show as long as they were, a dot on each
// sheet. A dot is hollow where fewer than half of the section's items were scored. The dates
// below are as many as fit without running into each other; the legend flows onto a second
// line when narrow. Pointing at a dot, or moving to it with the arrow keys, names the sheet
// with what each average covers; a click or Enter opens it. Without a single score it says
// "Nessuna valutazione".
class VELMORA_EXPORT TrendChart final : public QWidget {
    Q_OBJECT
public:
    struct Point {
        QString sheetId;
        QDate date;
        // One per series.
        QList<progress::SectionScore> values;
    };
    struct DateLabel {
        int index;
        QRectF box;
        QString text;
    };

    explicit TrendChart(QWidget *parent = nullptr);

    // Points oldest first.
    void setSeries(const QStringList &names, const QList<Point> &points);
    const QList<Point> &points() const { return m_points; }
    // The sheet under the pointer or the keyboard; -1 for none.
    int current() const { return m_current; }
    // What the current point says: "Scheda del 12/03/2025: Fondamentali 3,0 · 1 di 12, …".
    QString describe(int index) const;
    // Where the dot of series `series` at point `index` is drawn; nothing when it has no value.
    std::optional<QPointF> dotAt(int series, int index) const;
    // Whether that dot is drawn hollow.
    bool isHollow(int series, int index) const;
    // The x of point `index` on the time axis.
    double xOf(int index) const;
    // The dates written under the axis, where they are written.
    QList<DateLabel> dateLabels() const;
    // Whether any point has a score at all.
    bool hasValues() const;
    // Where each series' entry of the legend is drawn, its line and its name.
    QList<QRectF> legendBoxes() const;

    QSize sizeHint() const override { return QSize(640, 260); }
    QSize minimumSizeHint() const override { return QSize(240, 200); }

Q_SIGNALS:
    void openRequested(const QString &sheetId);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct LegendItem {
        QString text;
        QRectF box;
        // The hollow point's meaning, not a series.
        bool hollowNote = false;
    };
    QList<LegendItem> legend() const;
    // The legend's and the plot's places, for the current size and series.
    void relayout();
    bool hasHollowPoints() const;
    QRectF plotArea() const;
    double yOf(double value) const;
    int pointNear(const QPointF &position) const;
    void setCurrent(int index);
    QFont smallFont() const;
    void drawFocus(QPainter &painter) const;

    QStringList m_names;
    QList<Point> m_points;
    int m_current = -1;
    QList<LegendItem> m_legend;
    QRectF m_plot;
};

} // namespace velmora
