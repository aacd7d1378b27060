#pragma once

#include "velmora_export.h"
#include "widgets/color_scheme.h"

#include <QList>
#include <QWidget>

class QPainter;

namespace velmora {

// Draws a radar of `values` (scores 0 to `maximum`) into `area`: five polygon rings, one
// numbered spoke per value clockwise from straight up, the filled score area with a dot on
// each value, and the ring values. `earlier` (an earlier sheet's scores, when compared) goes
// under them as a dashed outline in a muted colour, unfilled. Nothing for fewer than three
// values.
VELMORA_EXPORT void paintRadar(QPainter &painter, const QRectF &area, const QList<int> &values, int maximum,
    const ColorScheme &scheme, const QList<int> &earlier = {});

// The pens of the two polygons, for the chart and its legend alike.
VELMORA_EXPORT QPen currentScoresPen(const ColorScheme &scheme);
VELMORA_EXPORT QPen earlierScoresPen(const ColorScheme &scheme);

// The on-screen radar of one assessed section: a square of 360 at every width (a narrower
// window scrolls the page rather than shrink it). It repaints when its values or the theme
// change, never otherwise.
class VELMORA_EXPORT RadarChart final : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 360;

    explicit RadarChart(QWidget *parent = nullptr);

    const QList<int> &values() const { return m_values; }
    void setValues(const QList<int> &values);
    // An earlier sheet's scores, drawn under the current ones; empty for none.
    const QList<int> &earlierValues() const { return m_earlier; }
    void setEarlierValues(const QList<int> &values);

    QSize sizeHint() const override { return QSize(side, side); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QList<int> m_values;
    QList<int> m_earlier;
};

// What the two polygons of a compared radar are: a line of each pen with its sheet's date.
class VELMORA_EXPORT RadarLegend final : public QWidget {
    Q_OBJECT
public:
    explicit RadarLegend(QWidget *parent = nullptr);
    void setDates(const QString &current, const QString &earlier);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_current;
    QString m_earlier;
};

} // namespace velmora
