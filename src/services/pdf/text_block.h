#pragma once

#include "services/pdf/block.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <vector>

namespace velmora::pdf {

// The two faces of the report's typeface; every text sets its own size. A theme serves one report
// on one thread: it keeps the fonts it handed out.
class VELMORA_EXPORT TextTheme {
public:
    TextTheme(const QFont &regular, const QFont &bold);
    // The face at `size` points, unshaped (no ligatures, so every word stays searchable), bound to
    // the reference device.
    QFont font(double size, bool bold = false) const;

private:
    struct Sized {
        double size;
        bool bold;
        QFont font;
    };
    QFont m_regular;
    QFont m_bold;
    mutable std::vector<Sized> m_fonts;
};

struct TextStyle {
    double size = 12;
    bool bold = false;
    QColor colour = Qt::black;
    Qt::Alignment align = Qt::AlignLeft;
    // Lines kept at most, the last one elided; 0 keeps all.
    int maxLines = 0;
};

// Text that wraps at word boundaries, inside a word when a word is wider than the line, and
// starts a new line at every line break. Splits between lines.
class VELMORA_EXPORT TextBlock final : public Block {
public:
    TextBlock(const QString &text, const QFont &font, const TextStyle &style);

    double naturalWidth(double maxWidth) const override;
    double minimumWidth() const override;
    FragmentPtr layout(double width) const override;

    // "\n", "\r\n", "\r", U+2028 and U+2029 each end a paragraph.
    static QStringList paragraphs(const QString &text);

private:
    QStringList m_paragraphs;
    QFont m_font;
    TextStyle m_style;
    mutable double m_singleLineWidth = -1;
};

VELMORA_EXPORT BlockPtr text(const TextTheme &theme, const QString &text, const TextStyle &style);

} // namespace velmora::pdf
