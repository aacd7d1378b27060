#include "widgets/trend_chart.h"

#include "widgets/color_scheme.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

constexpr int legendHeight = 28;
constexpr int axisLabelsWidth = 28;
constexpr int dateLabelsHeight = 22;
constexpr double dotRadius = 4;
constexpr double pickRadius = 10;

QList<QColor> seriesColours(const ColorScheme &scheme)
{
    return { scheme.primary, scheme.tertiary, scheme.error };
}

QString average(std::optional<double> value)
{
    return value ? QLocale(QLocale::Italian).toString(*value, 'f', 1) : u"–"_s;
}

} // namespace

TrendChart::TrendChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"trend-chart"_s);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAccessibleName(u"Andamento"_s);
}

void TrendChart::setSeries(const QStringList &names, const QList<Point> &points)
{
    m_names = names;
    m_points = points;
    m_current = -1;
    setAccessibleDescription(QString());
    update();
}

QString TrendChart::describe(int index) const
{
    if (index < 0 || index >= m_points.size())
        return {};
    const Point &point = m_points[index];
    QStringList values;
    for (int s = 0; s < m_names.size(); ++s)
        values << u"%1 %2"_s.arg(m_names[s], average(point.values.value(s)));
    return u"Scheda del %1: %2"_s.arg(point.date.toString(u"dd/MM/yyyy"_s), values.join(u", "_s));
}

QRectF TrendChart::plotArea() const
{
    return QRectF(axisLabelsWidth + 8, legendHeight + 8, std::max(1, width() - axisLabelsWidth - 24),
        std::max(1, height() - legendHeight - dateLabelsHeight - 16));
}

double TrendChart::xOf(int index) const
{
    const QRectF area = plotArea();
    if (m_points.size() < 2)
        return area.center().x();
    return area.left() + area.width() * index / double(m_points.size() - 1);
}

double TrendChart::yOf(double value) const
{
    const QRectF area = plotArea();
    return area.bottom() - area.height() * (std::clamp(value, 1.0, 5.0) - 1) / 4;
}

std::optional<QPointF> TrendChart::dotAt(int series, int index) const
{
    if (index < 0 || index >= m_points.size())
        return std::nullopt;
    const std::optional<double> value = m_points[index].values.value(series);
    if (!value)
        return std::nullopt;
    return QPointF(xOf(index), yOf(*value));
}

int TrendChart::pointNear(const QPointF &position) const
{
    int nearest = -1;
    double best = pickRadius;
    for (int index = 0; index < m_points.size(); ++index) {
        for (int series = 0; series < m_names.size(); ++series) {
            if (const auto dot = dotAt(series, index)) {
                const double distance = QLineF(*dot, position).length();
                if (distance <= best) {
                    best = distance;
                    nearest = index;
                }
            }
        }
    }
    return nearest;
}

void TrendChart::setCurrent(int index)
{
    if (index == m_current)
        return;
    m_current = index;
    // What a screen reader says of the point reached with the keys.
    setAccessibleDescription(describe(index));
    update();
}

bool TrendChart::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = pointNear(help->pos());
        if (index >= 0)
            QToolTip::showText(help->globalPos(), describe(index), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void TrendChart::mouseMoveEvent(QMouseEvent *event)
{
    const int index = pointNear(event->position());
    setCursor(index >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (index >= 0)
        setCurrent(index);
    QWidget::mouseMoveEvent(event);
}

void TrendChart::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = pointNear(event->position());
    if (event->button() == Qt::LeftButton && index >= 0) {
        Q_EMIT openRequested(m_points[index].sheetId);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TrendChart::leaveEvent(QEvent *event)
{
    if (!hasFocus())
        setCurrent(-1);
    QWidget::leaveEvent(event);
}

void TrendChart::focusInEvent(QFocusEvent *event)
{
    if (m_current < 0 && !m_points.isEmpty())
        setCurrent(int(m_points.size()) - 1);
    QWidget::focusInEvent(event);
}

void TrendChart::keyPressEvent(QKeyEvent *event)
{
    const int last = int(m_points.size()) - 1;
    switch (event->key()) {
    case Qt::Key_Left:
        setCurrent(std::max(0, m_current - 1));
        return;
    case Qt::Key_Right:
        setCurrent(std::min(last, m_current + 1));
        return;
    case Qt::Key_Home:
        setCurrent(0);
        return;
    case Qt::Key_End:
        setCurrent(last);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_current >= 0) {
            Q_EMIT openRequested(m_points[m_current].sheetId);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void TrendChart::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = ColorScheme::current();
    const QList<QColor> colours = seriesColours(scheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = plotArea();
    QFont small = font();
    small.setPixelSize(11);
    painter.setFont(small);
    const QFontMetrics metrics(small);

    // Scores 1 to 5, a rule each.
    for (int score = 1; score <= 5; ++score) {
        const double y = yOf(score);
        painter.setPen(QPen(scheme.outlineVariant, 1));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(scheme.onSurfaceVariant);
        painter.drawText(
            QRectF(0, y - 8, axisLabelsWidth, 16), Qt::AlignRight | Qt::AlignVCenter, QString::number(score));
    }
    // Dates, as many as fit without running into each other.
    const int labelWidth = metrics.horizontalAdvance(u"00/00/0000"_s) + 8;
    const int every = std::max(
        1, int(std::ceil(labelWidth / std::max(1.0, area.width() / std::max<qsizetype>(1, m_points.size() - 1)))));
    for (int index = 0; index < m_points.size(); ++index) {
        if (index % every != 0 && index != m_points.size() - 1)
            continue;
        // Centred under its dot, but never past the chart's edges.
        const double left = std::clamp(xOf(index) - labelWidth / 2.0, 0.0, double(width() - labelWidth));
        painter.drawText(QRectF(left, area.bottom() + 6, labelWidth, dateLabelsHeight - 6),
            Qt::AlignHCenter | Qt::AlignTop, m_points[index].date.toString(u"dd/MM/yyyy"_s));
    }

    // The legend above the plot.
    double legendX = area.left();
    for (int series = 0; series < m_names.size(); ++series) {
        painter.setPen(QPen(colours.value(series % colours.size()), 2.4));
        painter.drawLine(QPointF(legendX, legendHeight / 2.0), QPointF(legendX + 22, legendHeight / 2.0));
        painter.setPen(scheme.onSurface);
        const int textWidth = metrics.horizontalAdvance(m_names[series]);
        painter.drawText(
            QRectF(legendX + 28, 0, textWidth + 2, legendHeight), Qt::AlignLeft | Qt::AlignVCenter, m_names[series]);
        legendX += 28 + textWidth + 20;
    }

    // The current sheet's column, behind the lines.
    if (m_current >= 0) {
        QColor band = scheme.primary;
        band.setAlphaF(0.10f);
        painter.fillRect(QRectF(xOf(m_current) - 10, area.top(), 20, area.height()), band);
    }

    for (int series = 0; series < m_names.size(); ++series) {
        const QColor colour = colours.value(series % colours.size());
        QPolygonF line;
        for (int index = 0; index < m_points.size(); ++index) {
            if (const auto dot = dotAt(series, index))
                line << *dot;
        }
        painter.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(line);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        for (int index = 0; index < m_points.size(); ++index) {
            if (const auto dot = dotAt(series, index)) {
                const double radius = index == m_current ? dotRadius + 2 : dotRadius;
                painter.drawEllipse(*dot, radius, radius);
            }
        }
    }
    if (hasFocus()) {
        painter.setPen(QPen(scheme.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
}

} // namespace velmora
