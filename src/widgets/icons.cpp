#include "widgets/icons.h"

#include "widgets/color_scheme.h"

#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace velmora::icons {

namespace {

QString family()
{
    static const QString name = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/ui/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
    }();
    return name;
}

// The font has a few outlined twins of its own; the others are outlined by drawing the edge
// of the filled glyph.
QString outlinedTwin(const QString &name)
{
    if (name == u"person")
        return QStringLiteral("person_outline");
    if (name == u"flag")
        return QStringLiteral("outlined_flag");
    return {};
}

// A glyph made of thin rings, the target: the edge of each ring drawn around it would run into
// the next and read as filled, so its outline is drawn as the rings themselves.
bool paintDrawnOutline(QPainter &painter, const QRectF &rect, const QString &name, const QColor &colour)
{
    if (name != u"track_changes")
        return false;
    const double side = std::min(rect.width(), rect.height());
    const QPointF centre = rect.center();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, std::max(1.0, side / 14.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const double radius : { 0.40, 0.24, 0.08 })
        painter.drawEllipse(centre, side * radius, side * radius);
    // The sweep from the centre out past the rings, up to the right, as the glyph has it.
    painter.drawLine(centre, centre + QPointF(side * 0.36, -side * 0.36));
    return true;
}

class GlyphEngine final : public QIconEngine {
public:
    GlyphEngine(QString name, Tint tint, Style style) : m_name(std::move(name)), m_tint(tint), m_style(style) { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = colorOf(m_tint);
        if (mode == QIcon::Selected && m_tint == Tint::OnSurfaceVariant)
            color = ColorScheme::current().primary;
        if (mode == QIcon::Disabled)
            color.setAlphaF(0.38f);
        icons::paint(*painter, rect, m_name, color, m_style);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new GlyphEngine(m_name, m_tint, m_style); }
    QString key() const override { return QStringLiteral("velmora-glyph"); }
    QString iconName() override { return m_name; }

private:
    static QColor colorOf(Tint tint)
    {
        const ColorScheme &scheme = ColorScheme::current();
        switch (tint) {
        case Tint::OnSurface:
            return scheme.onSurface;
        case Tint::Primary:
            return scheme.primary;
        case Tint::OnPrimary:
            return scheme.onPrimary;
        case Tint::OnPrimaryContainer:
            return scheme.onPrimaryContainer;
        case Tint::Error:
            return scheme.error;
        case Tint::OnSurfaceVariant:
            break;
        }
        return scheme.onSurfaceVariant;
    }

    QString m_name;
    Tint m_tint;
    Style m_style;
};

} // namespace

QIcon icon(const QString &name, Tint tint, Style style)
{
    return QIcon(new GlyphEngine(name, tint, style));
}

void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &colour, Style style)
{
    const int side = int(std::min(rect.width(), rect.height()));
    const QString twin = style == Style::Outlined ? outlinedTwin(name) : QString();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (style == Style::Outlined && paintDrawnOutline(painter, rect, name, colour)) {
        // Drawn.
    } else if (style == Style::Filled || !twin.isEmpty()) {
        painter.setPen(colour);
        painter.setFont(font(side));
        painter.drawText(rect, Qt::AlignCenter, twin.isEmpty() ? name : twin);
    } else {
        QPainterPath glyph;
        glyph.addText(0, 0, font(side), name);
        // Where the font would place it when drawn as text, centred in the box.
        const QFontMetricsF metrics(font(side));
        const double advance = metrics.horizontalAdvance(name);
        glyph.translate(
            rect.center().x() - advance / 2, rect.center().y() + (metrics.ascent() - metrics.descent()) / 2);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colour, std::max(1.0, side / 14.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(glyph);
    }
    painter.restore();
}

QFont font(int pixelSize)
{
    QFont font(family());
    font.setPixelSize(std::max(pixelSize, 1));
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

} // namespace velmora::icons
