#include "widgets/icons.h"

#include "widgets/color_scheme.h"

#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>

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

class GlyphEngine final : public QIconEngine {
public:
    GlyphEngine(QString name, Tint tint) : m_name(std::move(name)), m_tint(tint) { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = colorOf(m_tint);
        if (mode == QIcon::Selected && m_tint == Tint::OnSurfaceVariant)
            color = ColorScheme::current().primary;
        if (mode == QIcon::Disabled)
            color.setAlphaF(0.38f);
        painter->save();
        painter->setRenderHint(QPainter::TextAntialiasing);
        painter->setPen(color);
        painter->setFont(font(std::min(rect.width(), rect.height())));
        painter->drawText(rect, Qt::AlignCenter, m_name);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new GlyphEngine(m_name, m_tint); }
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
};

} // namespace

QIcon icon(const QString &name, Tint tint)
{
    return QIcon(new GlyphEngine(name, tint));
}

QFont font(int pixelSize)
{
    QFont font(family());
    font.setPixelSize(std::max(pixelSize, 1));
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

} // namespace velmora::icons
