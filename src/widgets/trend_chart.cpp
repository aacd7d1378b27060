/*
 * Draws score averages over time and lets the pointer or the keys pick a sheet. setSeries stores
 * names and points, resets the current index and calls relayout(), which flows the legend and
 * derives m_plot from the widget size; resizeEvent repeats this. xOf and yOf map a point's date
 * and a 1–5 average into m_plot, and dotAt, pointNear, dateLabels and paintEvent all build on
 * them. m_current is shared by hover, focus and the arrow keys through setCurrent(), which also
 * updates the accessible description. Enter or a click emits openRequested with the point's
 * sheetId.
 */
#include "widgets/trend_chart.h"

#include "widgets/card.h"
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

constexpr int legendRowHeight = 20;
constexpr int legendLineWidth = 22;
constexpr int legendGap = 20;
constexpr int axisLabelsWidth = 28;
constexpr int dateLabelsHeight = 22;
constexpr int dateLabelGap = 6;
constexpr double dotRadius = 4;
constexpr double pickRadius = 10;
const QString hollowNote = QStringLiteral("meno di metà valutati");

QList<QColor> seriesColours(const ColorScheme &scheme)
{
    // A fourth series and beyond reuse these colours, because callers index this list modulo its
    // size.
    return { scheme.primary, scheme.tertiary, scheme.error };
}

QString dateText(const QDate &date)
{
    return date.toString(u"dd/MM/yyyy"_s);
}

} // namespace

TrendChart::TrendChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"trend-chart"_s);
    // StrongFocus lets both Tab and a click give focus, which the arrow keys and the default
    // selection in focusInEvent rely on.
    setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking makes mouseMoveEvent arrive with no button held, for hover highlighting.
    setMouseTracking(true);
    setAccessibleName(u"Andamento"_s);
}

void TrendChart::setSeries(const QStringList &names, const QList<Point> &points)
{
    m_names = names;
    m_points = points;
    // The old index could point past the new list, so the selection is cleared.
    m_current = -1;
    relayout();
    // The description is empty while there are values; setCurrent later replaces it with the
    // current point's description.
    setAccessibleDescription(hasValues() ? QString() : u"Nessuna valutazione"_s);
    update();
}

bool TrendChart::hasValues() const
{
    return std::any_of(m_points.cbegin(), m_points.cend(), [](const Point &point) {
        // True as soon as any series of any point has an average; an empty list gives false.
        return std::any_of(point.values.cbegin(), point.values.cend(),
            [](const progress::SectionScore &score) { return score.average.has_value(); });
    });
}

bool TrendChart::hasHollowPoints() const
{
    for (int index = 0; index < m_points.size(); ++index) {
        // Only series that have a name are checked, so extra values in a point are ignored.
        for (int series = 0; series < m_names.size(); ++series) {
            if (isHollow(series, index))
                return true;
        }
    }
    return false;
}

QString TrendChart::describe(int index) const
{
    if (index < 0 || index >= m_points.size())
        return {};
    const Point &point = m_points[index];
    QStringList values;
    bool any = false;
    for (int s = 0; s < m_names.size(); ++s) {
        // value(s) gives a default SectionScore when the point has fewer values than there are
        // series.
        const progress::SectionScore score = point.values.value(s);
        // any records whether at least one series scored, so a sheet with none gets the shorter
        // sentence.
        any = any || score.average.has_value();
        values << u"%1 %2"_s.arg(m_names[s], progress::scoreText(score));
    }
    if (!any)
        return u"Scheda del %1: nessuna valutazione"_s.arg(dateText(point.date));
    return u"Scheda del %1: %2"_s.arg(dateText(point.date), values.join(u", "_s));
}

QFont TrendChart::smallFont() const
{
    QFont small = font();
    small.setPixelSize(11);
    return small;
}

QList<TrendChart::LegendItem> TrendChart::legend() const
{
    // Left to right from the plot's edge, onto another line where the next would not fit.
    const QFontMetrics metrics(smallFont());
    QList<LegendItem> items;
    for (const QString &name : m_names)
        items.append({ name, {}, false });
    if (hasHollowPoints())
        items.append({ hollowNote, {}, true });
    const double left = axisLabelsWidth + 8;
    const double right = width() - 8;
    double x = left;
    double y = 0;
    for (LegendItem &item : items) {
        // An item is its sample line, a 6-pixel gap, the text and 2 spare pixels.
        const double itemWidth = legendLineWidth + 6 + metrics.horizontalAdvance(item.text) + 2;
        // The x > left test keeps the first item of each row on that row even when it is wider
        // than the space. Worked: with left 36 and right 292 and items 110 wide, the first sits at
        // 36, the second at 166 (ending at 276), and the third would end at 406, so it wraps to y
        // 20.
        if (x > left && x + itemWidth > right) {
            x = left;
            y += legendRowHeight;
        }
        item.box = QRectF(x, y, itemWidth, legendRowHeight);
        x += itemWidth + legendGap;
    }
    return items;
}

QList<QRectF> TrendChart::legendBoxes() const
{
    QList<QRectF> boxes;
    for (const LegendItem &item : m_legend)
        boxes << item.box;
    return boxes;
}

void TrendChart::relayout()
{
    m_legend = legend();
    // The plot starts 10 pixels under the legend's last row; with no series the legend is empty
    // and the plot starts at 10.
    const double legendBottom = m_legend.isEmpty() ? 0 : m_legend.last().box.bottom();
    const double top = legendBottom + 10;
    // Worked: at 640×260 with one legend row, the plot is at x 36, y 30, 588 wide and 260 - 30 -
    // 22 - 8 = 200 high; std::max keeps both sizes at least 1 on a tiny widget.
    m_plot = QRectF(axisLabelsWidth + 8, top, std::max(1, width() - axisLabelsWidth - 24),
        std::max(1.0, height() - top - dateLabelsHeight - 8));
}

void TrendChart::resizeEvent(QResizeEvent *event)
{
    relayout();
    QWidget::resizeEvent(event);
}

QRectF TrendChart::plotArea() const
{
    return m_plot;
}

double TrendChart::xOf(int index) const
{
    const QRectF area = plotArea();
    // Out-of-range indices and a single date (span 0) fall to the plot's centre, so a lone sheet
    // sits in the middle.
    if (index < 0 || index >= m_points.size())
        return area.center().x();
    // Days apart are pixels apart in proportion.
    const qint64 span = m_points.first().date.daysTo(m_points.last().date);
    if (span <= 0)
        return area.center().x();
    // Worked: dates spanning 100 days on a 588-wide plot put a point 25 days after the first at
    // left + 147.
    return area.left() + area.width() * double(m_points.first().date.daysTo(m_points[index].date)) / double(span);
}

double TrendChart::yOf(double value) const
{
    const QRectF area = plotArea();
    // Averages are clamped to 1–5, then 1 maps to the bottom and 5 to the top: on a 200-high plot,
    // 3.0 sits 100 above the bottom.
    return area.bottom() - area.height() * (std::clamp(value, 1.0, 5.0) - 1) / 4;
}

std::optional<QPointF> TrendChart::dotAt(int series, int index) const
{
    if (index < 0 || index >= m_points.size())
        return std::nullopt;
    // A point without a value for this series yields a default score with no average, so it gets
    // no dot.
    const std::optional<double> value = m_points[index].values.value(series).average;
    if (!value)
        return std::nullopt;
    return QPointF(xOf(index), yOf(*value));
}

bool TrendChart::isHollow(int series, int index) const
{
    if (index < 0 || index >= m_points.size())
        return false;
    const progress::SectionScore score = m_points[index].values.value(series);
    // A hollow dot needs a value as well, so a sparse score without an average is never drawn as a
    // ring.
    return score.average && score.isSparse();
}

QList<TrendChart::DateLabel> TrendChart::dateLabels() const
{
    QList<DateLabel> labels;
    if (m_points.isEmpty())
        return labels;
    const QFontMetrics metrics(smallFont());
    // Every label gets the width of a sample date in the small font, plus 8 pixels of padding.
    const double labelWidth = metrics.horizontalAdvance(u"00/00/0000"_s) + 8;
    const double top = plotArea().bottom() + 6;
    const auto boxOf = [&](int index) {
        // Centred under its dot, but never past the chart's edges.
        const double left = std::clamp(xOf(index) - labelWidth / 2, 0.0, std::max(0.0, width() - labelWidth));
        return QRectF(left, top, labelWidth, dateLabelsHeight - 6);
    };
    // The newest and the oldest first, then the others as they fit between.
    QList<int> order { int(m_points.size()) - 1 };
    if (m_points.size() > 1)
        order << 0;
    for (int index = 1; index < m_points.size() - 1; ++index)
        order << index;
    for (const int index : std::as_const(order)) {
        const QRectF box = boxOf(index);
        const bool free = std::none_of(labels.cbegin(), labels.cend(), [&](const DateLabel &placed) {
            return placed.box.adjusted(-dateLabelGap, 0, dateLabelGap, 0).intersects(box);
        });
        if (free)
            labels.append({ index, box, dateText(m_points[index].date) });
    }
    // Sorted back into point order after the placement by priority.
    std::sort(labels.begin(), labels.end(), [](const DateLabel &a, const DateLabel &b) { return a.index < b.index; });
    return labels;
}

int TrendChart::pointNear(const QPointF &position) const
{
    int nearest = -1;
    // best starts at pickRadius, so only dots within 10 pixels count, and each accepted dot
    // narrows it; on an equal distance the later dot wins.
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
    // An unchanged index returns early, which avoids a repaint and an accessibility update on
    // every mouse move.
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
        // The ToolTip event is consumed either way, so the base class never shows a tooltip of its
        // own.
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
    // Moving off a dot does not clear the current point; only leaveEvent does, and not while the
    // chart has focus.
    if (index >= 0)
        setCurrent(index);
    QWidget::mouseMoveEvent(event);
}

void TrendChart::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = pointNear(event->position());
    if (event->button() == Qt::LeftButton && index >= 0) {
        // A left release on a dot opens its sheet and skips the base handler.
        Q_EMIT openRequested(m_points[index].sheetId);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TrendChart::leaveEvent(QEvent *event)
{
    // While the chart has focus, the current point chosen with the keys survives the pointer
    // leaving.
    if (!hasFocus())
        setCurrent(-1);
    QWidget::leaveEvent(event);
}

void TrendChart::focusInEvent(QFocusEvent *event)
{
    // Gaining focus with nothing current selects the newest point.
    if (m_current < 0 && !m_points.isEmpty())
        setCurrent(int(m_points.size()) - 1);
    QWidget::focusInEvent(event);
}

void TrendChart::keyPressEvent(QKeyEvent *event)
{
    const int last = int(m_points.size()) - 1;
    switch (event->key()) {
    case Qt::Key_Left:
        // From no current point (-1), both Left and Right land on the first point.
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
    // Enter with nothing current falls through to the base handler.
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
    const QFont small = smallFont();
    painter.setFont(small);

    // With no average anywhere, only the centred notice and the focus frame are drawn.
    if (!hasValues()) {
        QFont notice = font();
        notice.setPixelSize(15);
        painter.setFont(notice);
        painter.setPen(scheme.onSurfaceVariant);
        painter.drawText(rect(), Qt::AlignCenter, u"Nessuna valutazione"_s);
        drawFocus(painter);
        return;
    }

    const QRectF area = plotArea();
    // Scores 1 to 5, a rule each.
    for (int score = 1; score <= 5; ++score) {
        const double y = yOf(score);
        painter.setPen(QPen(scheme.outlineVariant, 1));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(scheme.onSurfaceVariant);
        painter.drawText(
            QRectF(0, y - 8, axisLabelsWidth, 16), Qt::AlignRight | Qt::AlignVCenter, QString::number(score));
    }
    // A tick under every sheet, a date under those that have room.
    painter.setPen(QPen(scheme.outline, 1));
    for (int index = 0; index < m_points.size(); ++index)
        painter.drawLine(QPointF(xOf(index), area.bottom()), QPointF(xOf(index), area.bottom() + 4));
    painter.setPen(scheme.onSurfaceVariant);
    for (const DateLabel &label : dateLabels())
        painter.drawText(label.box, Qt::AlignHCenter | Qt::AlignTop, label.text);

    // The legend above the plot.
    for (int i = 0; const LegendItem &item : std::as_const(m_legend)) {
        const double middle = item.box.center().y();
        // Legend entry i takes series i's colour, matching the lines; for the hollow note this
        // colour goes unused.
        const QColor colour = colours.value(i % colours.size());
        if (item.hollowNote) {
            painter.setPen(QPen(scheme.onSurfaceVariant, 1.6));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QPointF(item.box.left() + legendLineWidth / 2.0, middle), dotRadius, dotRadius);
        } else {
            painter.setPen(QPen(colour, 2.4));
            painter.drawLine(QPointF(item.box.left(), middle), QPointF(item.box.left() + legendLineWidth, middle));
        }
        painter.setPen(scheme.onSurface);
        painter.drawText(item.box.adjusted(legendLineWidth + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, item.text);
        ++i;
    }

    // The current sheet's column, behind the lines.
    if (m_current >= 0) {
        QColor band = scheme.primary;
        band.setAlphaF(0.10f);
        // The band is 20 pixels wide, centred on the point's x, and spans the plot's full height.
        painter.fillRect(QRectF(xOf(m_current) - 10, area.top(), 20, area.height()), band);
    }

    for (int series = 0; series < m_names.size(); ++series) {
        const QColor colour = colours.value(series % colours.size());
        QPolygonF line;
        for (int index = 0; index < m_points.size(); ++index) {
            // Points without a value are skipped, so the line runs straight across the gap to the
            // next scored sheet.
            if (const auto dot = dotAt(series, index))
                line << *dot;
        }
        painter.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(line);
        for (int index = 0; index < m_points.size(); ++index) {
            const auto dot = dotAt(series, index);
            if (!dot)
                continue;
            // The current sheet's dots grow by 2 pixels in every series.
            const double radius = index == m_current ? dotRadius + 2 : dotRadius;
            if (isHollow(series, index)) {
                // Few items behind it: a ring on the card's colour.
                painter.setPen(QPen(colour, 2));
                painter.setBrush(Card::fill());
            } else {
                painter.setPen(Qt::NoPen);
                painter.setBrush(colour);
            }
            painter.drawEllipse(*dot, radius, radius);
        }
    }
    drawFocus(painter);
}

void TrendChart::drawFocus(QPainter &painter) const
{
    if (!hasFocus())
        return;
    painter.setPen(QPen(ColorScheme::current().primary, 2));
    painter.setBrush(Qt::NoBrush);
    // The 1-pixel inset keeps the 2-pixel pen inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
}

} // namespace velmora
