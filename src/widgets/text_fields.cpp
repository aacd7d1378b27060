#include "widgets/text_fields.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <limits>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// Frameless and see-through: the box around it is the field.
void makePlain(QWidget *editor)
{
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    editor->setPalette(palette);
    editor->setAutoFillBackground(false);
}

} // namespace

TextField::TextField(const QString &label, QWidget *parent) : OutlinedField(label, parent), m_edit(new QLineEdit)
{
    m_edit->setFrame(false);
    // Qt cuts a longer paste at 32,767 characters without a word; a multi-line field has no
    // limit either.
    m_edit->setMaxLength(std::numeric_limits<int>::max());
    m_edit->setTextMargins(0, 0, 0, 0);
    makePlain(m_edit);
    // Under the application's style sheet a line edit paints its own background over the
    // resting label, whatever its palette says.
    m_edit->setStyleSheet(u"QLineEdit { background: transparent; border: none; padding: 0; }"_s);
    setEditor(m_edit, [this] { return m_edit->text().isEmpty(); });
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        contentChanged();
        Q_EMIT edited(text);
    });
    connect(m_edit, &QLineEdit::textChanged, this, [this] { contentChanged(); });
    connect(m_edit, &QLineEdit::returnPressed, this, &TextField::submitted);
}

void TextField::setText(const QString &text)
{
    if (m_edit->text() == text)
        return;
    m_edit->setText(text);
    // Text that comes from outside reads from its start, as on a paper form; QLineEdit would
    // leave the cursor at the end and show only the tail of a long value.
    if (!m_edit->hasFocus())
        m_edit->setCursorPosition(0);
}

TextArea::TextArea(const QString &label, int minLines, int maxLines, QWidget *parent) :
    OutlinedField(label, parent),
    m_edit(new QPlainTextEdit),
    m_minLines(std::max(1, minLines)),
    m_maxLines(std::max(minLines, maxLines)),
    m_lines(m_minLines)
{
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setTabChangesFocus(true);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_edit->document()->setDocumentMargin(0);
    m_edit->setContentsMargins(0, 0, 0, 0);
    m_edit->viewport()->setAutoFillBackground(false);
    makePlain(m_edit);
    m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setEditor(m_edit, [this] { return m_edit->document()->isEmpty(); });
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        contentChanged();
        fitLines();
        if (!m_settingText)
            Q_EMIT edited(m_edit->toPlainText());
    });
}

void TextArea::setText(const QString &text)
{
    if (m_edit->toPlainText() == text)
        return;
    m_settingText = true;
    m_edit->setPlainText(text);
    m_settingText = false;
}

int TextArea::editorHeight() const
{
    return m_lines * fontMetrics().lineSpacing() + 4;
}

void TextArea::resizeEvent(QResizeEvent *event)
{
    OutlinedField::resizeEvent(event);
    fitLines();
}

void TextArea::fitLines()
{
    if (m_minLines == m_maxLines)
        return;
    // Lines as the text wraps at the editor's width, counted here: the editor lays its text
    // out only once it is shown, which may come long after the text and the width are known.
    const int width = std::max(1, m_edit->width() - m_edit->cursorWidth());
    QTextOption option = m_edit->document()->defaultTextOption();
    option.setWrapMode(m_edit->wordWrapMode());
    int lines = 0;
    for (QTextBlock block = m_edit->document()->begin(); block.isValid() && lines <= m_maxLines; block = block.next()) {
        QTextLayout layout(block.text(), m_edit->font());
        layout.setTextOption(option);
        layout.beginLayout();
        int blockLines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++blockLines;
        }
        layout.endLayout();
        lines += std::max(blockLines, 1);
    }
    const int wanted = std::clamp(lines, m_minLines, m_maxLines);
    if (wanted != m_lines) {
        m_lines = wanted;
        updateGeometry();
    }
}

} // namespace velmora
