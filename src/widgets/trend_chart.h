#pragma once

#include "velmora_export.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace velmora {

// An athlete's progress over their sheets: one line per series (a section's average, 1 to 5)
// over the sheets' dates, oldest at the left, a dot on each sheet. Pointing at a dot, or
// moving to it with the arrow keys, names the sheet; a click or Enter opens it.
class VELMORA_EXPORT TrendChart final : public QWidget {
    Q_OBJECT
public:
    struct Point {
        QString sheetId;
        QDate date;
        // One per series; nothing where the sheet has no score in it.
        QList<std::optional<double>> values;
    };

    explicit TrendChart(QWidget *parent = nullptr);

    // Points oldest first.
    void setSeries(const QStringList &names, const QList<Point> &points);
    const QList<Point> &points() const { return m_points; }
    // The sheet under the pointer or the keyboard; -1 for none.
    int current() const { return m_current; }
    // What the current point says: "Scheda del 12/03/2025: Fondamentali 3,4, …".
    QString describe(int index) const;
    // Where the dot of series `series` at point `index` is drawn; nothing when it has no value.
    std::optional<QPointF> dotAt(int series, int index) const;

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

private:
    QRectF plotArea() const;
    double xOf(int index) const;
    double yOf(double value) const;
    int pointNear(const QPointF &position) const;
    void setCurrent(int index);

    QStringList m_names;
    QList<Point> m_points;
    int m_current = -1;
};

} // namespace velmora
