/*
 * Turns text into wrapped lines with QTextLayout and cuts those lines into fragments that can be
 * split across pages. TextTheme caches one device-bound font per size and weight. TextBlock splits
 * its text into paragraphs when it is built and measures its single-line and longest-word widths
 * for table sizing. Its layout stacks the lines of every paragraph into one shared TextLines,
 * eliding the text at `maxLines`. The fragments cut from that one layout differ only in the range
 * [first, end) of lines they paint.
 */
#include "services/pdf/text_block.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace velmora::pdf {

TextTheme::TextTheme(const QFont &regular, const QFont &bold) : m_regular(regular), m_bold(bold) { }

QFont TextTheme::font(double size, bool bold) const
{
    // Texts of one style share one font bound to the device they are measured on, so Qt looks its
    // font engine up once per style instead of once per text.
    for (const auto &sized : m_fonts) {
        // Sizes are compared exactly, so 10 and 10.0001 make two entries; the list is searched
        // linearly.
        if (sized.size == size && sized.bold == bold)
            return sized.font;
    }
    QFont font = bold ? m_bold : m_regular;
    font.setPointSizeF(size);
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setHintingPreference(QFont::PreferNoHinting);
    // The cached font is bound to the reference device, and what is returned is the entry's font.
    m_fonts.push_back({ size, bold, QFont(font, referenceDevice()) });
    return m_fonts.back().font;
}

namespace {

// The laid-out lines of one text, shared by the fragments a split makes of it.
struct TextLines {
    // `layout` indexes `layouts`, and `line` is the line's index inside that QTextLayout.
    struct Line {
        int layout;
        int line;
        double top; // points, from the top of the whole text
        double height;
    };
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    std::vector<Line> lines;
    QColor colour;
};

class TextFragment final : public Fragment {
public:
    TextFragment(std::shared_ptr<const TextLines> lines, size_t first, size_t end, double width) :
        Fragment(width, heightOf(*lines, first, end)), m_lines(std::move(lines)), m_first(first), m_end(end)
    {
    }

    void paint(const Canvas &canvas, QPointF topLeft) const override
    {
        if (m_first == m_end)
            return;
        QPainter &painter = canvas.painter();
        painter.setPen(m_lines->colour);
        const double firstTop = m_lines->lines[m_first].top;
        for (size_t i = m_first; i < m_end; ++i) {
            const auto &ref = m_lines->lines[i];
            const QTextLine line = m_lines->layouts[size_t(ref.layout)]->lineAt(ref.line);
            // Each line is placed relative to this fragment's first line and converted to device
            // units; the line's own y is subtracted because QTextLine::draw adds it back.
            const QPointF origin = Canvas::toDevice(topLeft + QPointF(0, ref.top - firstTop)) - QPointF(0, line.y());
            line.draw(&painter, origin);
        }
    }

    Split split(const Space &space) const override
    {
        if (m_first == m_end)
            return { self(), nullptr };
        size_t end = m_first;
        const double firstTop = m_lines->lines[m_first].top;
        while (end < m_end) {
            const auto &line = m_lines->lines[end];
            // A line fits when its bottom, measured from this fragment's first line, stays within
            // the room plus the tolerance.
            if (line.top + line.height - firstTop > space.room + tolerance)
                break;
            ++end;
        }
        // At the top of a page one line is placed even if it overflows, so every split makes
        // progress.
        if (end == m_first && space.atTop)
            end = m_first + 1;
        if (end == m_first)
            return { nullptr, self() };
        if (end == m_end)
            return { self(), nullptr };
        return { std::make_shared<TextFragment>(m_lines, m_first, end, width()),
            std::make_shared<TextFragment>(m_lines, end, m_end, width()) };
    }

private:
    static double heightOf(const TextLines &lines, size_t first, size_t end)
    {
        if (first >= end)
            return 0;
        // The height runs from the top of the first line to the bottom of the last; for example,
        // tops 0, 14 and 28 with height 14 and first = 1, end = 3 give 28 + 14 − 14 = 28.
        return lines.lines[end - 1].top + lines.lines[end - 1].height - lines.lines[first].top;
    }

    std::shared_ptr<const TextLines> m_lines;
    size_t m_first;
    size_t m_end;
};

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

} // namespace

QStringList TextBlock::paragraphs(const QString &text)
{
    QStringList result;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineBreak(text[i]))
            continue;
        result.append(text.mid(start, i - start));
        // "\r\n" counts as one break and a lone "\r" as another. For example, "a\r\nb" gives "a"
        // and "b". A trailing break leaves an empty last paragraph: "a\n" gives "a" and "".
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    result.append(text.mid(start));
    return result;
}

TextBlock::TextBlock(const QString &text, const QFont &font, const TextStyle &style) :
    m_paragraphs(paragraphs(text)), m_font(font), m_style(style)
{
}

double TextBlock::naturalWidth(double maxWidth) const
{
    // −1 marks a width not yet measured; the measurement is kept for later calls.
    if (m_singleLineWidth < 0) {
        const QFontMetricsF metrics(m_font, referenceDevice());
        double widest = 0;
        for (const auto &paragraph : m_paragraphs)
            widest = std::max(widest, metrics.horizontalAdvance(paragraph));
        // A little more than measured: a laid-out line can be a device unit wider than the advance,
        // and laying out at this width must never wrap the last word.
        m_singleLineWidth = widest / unitsPerPoint + 0.1;
    }
    return std::min(maxWidth, m_singleLineWidth);
}

double TextBlock::minimumWidth() const
{
    // Measuring every word of a long note is costly; the longest few by length stand for all.
    QList<QStringView> words;
    for (const auto &paragraph : m_paragraphs) {
        for (const auto word : QStringView(paragraph).split(u' ', Qt::SkipEmptyParts))
            words.append(word);
    }
    // At most three words, chosen by character count rather than measured width; text with no
    // words returns 0.1.
    const qsizetype measured = std::min<qsizetype>(words.size(), 3);
    std::partial_sort(words.begin(), words.begin() + measured, words.end(),
        [](QStringView a, QStringView b) { return a.size() > b.size(); });
    const QFontMetricsF metrics(m_font, referenceDevice());
    double widest = 0;
    for (qsizetype i = 0; i < measured; ++i)
        widest = std::max(widest, metrics.horizontalAdvance(words[i].toString()));
    return widest / unitsPerPoint + 0.1;
}

FragmentPtr TextBlock::layout(double width) const
{
    auto lines = std::make_shared<TextLines>();
    lines->colour = m_style.colour;
    // QTextLayout works in device units, so the width in points is converted here and never drops
    // below one point.
    const double lineWidth = std::max(width, 1.0) * unitsPerPoint;
    QTextOption option(m_style.align);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A `maxLines` of 0 leaves the line count unlimited.
    const int maxLines = m_style.maxLines > 0 ? m_style.maxLines : std::numeric_limits<int>::max();

    double top = 0;
    auto addLayout = [&](const QString &text, int lineLimit) {
        auto layout = std::make_unique<QTextLayout>(text, m_font, referenceDevice());
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        double y = 0;
        int count = 0;
        // The loop stops at the line limit or when the paragraph runs out of text. When text
        // remains at the limit, one extra line is created, so lineCount then exceeds `count`.
        for (QTextLine line = layout->createLine(); line.isValid() && count < lineLimit;
             line = layout->createLine(), ++count) {
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(0, y));
            y += line.height();
            // `top` accumulates in points across paragraphs, so each line's position is measured
            // from the top of the whole text.
            lines->lines.push_back({ int(lines->layouts.size()), count, top, line.height() / unitsPerPoint });
            top += line.height() / unitsPerPoint;
        }
        layout->endLayout();
        lines->layouts.push_back(std::move(layout));
        return count;
    };

    // An empty text takes no room: an empty value leaves its place empty.
    const bool empty = m_paragraphs.size() == 1 && m_paragraphs.first().isEmpty();
    for (qsizetype p = 0; !empty && p < m_paragraphs.size() && int(lines->lines.size()) < maxLines; ++p) {
        const int room = maxLines - int(lines->lines.size());
        const int laid = addLayout(m_paragraphs[p], room);
        const auto &last = lines->layouts.back();
        // The text was cut when the limit was reached and either this paragraph has more lines or
        // later paragraphs remain.
        const bool cut = laid == room && (last->lineCount() > laid || p + 1 < m_paragraphs.size());
        if (!cut)
            continue;
        // Out of lines: the last one shows what follows it, elided.
        const QTextLine lastLine = last->lineAt(laid - 1);
        const QString rest = QStringList(m_paragraphs.mid(p + 1)).join(u' ');
        const QString remaining
            = m_paragraphs[p].mid(lastLine.textStart()) + (rest.isEmpty() ? QString() : u' ' + rest);
        // The last line is dropped and `top` is moved back, so the single elided line laid out
        // next takes its place.
        top -= lines->lines.back().height;
        lines->lines.pop_back();
        const QFontMetricsF metrics(m_font, referenceDevice());
        // The replacement line holds everything from the dropped line's start, with later
        // paragraphs joined by spaces, elided to one line width.
        addLayout(metrics.elidedText(remaining, Qt::ElideRight, lineWidth), 1);
        break;
    }
    const size_t count = lines->lines.size();
    return std::make_shared<TextFragment>(std::move(lines), 0, count, width);
}

BlockPtr text(const TextTheme &theme, const QString &text, const TextStyle &style)
{
    return std::make_shared<TextBlock>(text, theme.font(style.size, style.bold), style);
}

} // namespace velmora::pdf
