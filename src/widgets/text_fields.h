#pragma once

#include "widgets/outlined_field.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace velmora {

// One line of text in an outlined box. edited() reports every change the user makes
// (typing, pasting, deleting, undo), never a change made by setText().
class VELMORA_EXPORT TextField final : public OutlinedField {
    Q_OBJECT
public:
    explicit TextField(const QString &label, QWidget *parent = nullptr);

    QString text() const { return m_edit->text(); }
    void setText(const QString &text);
    QLineEdit *lineEdit() const { return m_edit; }

Q_SIGNALS:
    void edited(const QString &text);
    // Return pressed in the field.
    void submitted();

private:
    QLineEdit *m_edit;
};

// Several lines of text in an outlined box: Return breaks the line, Tab moves on. The box
// is `minLines` high and grows with its text up to `maxLines`, beyond which the text scrolls
// inside it. edited() as TextField's.
class VELMORA_EXPORT TextArea final : public OutlinedField {
    Q_OBJECT
public:
    TextArea(const QString &label, int minLines, int maxLines, QWidget *parent = nullptr);

    QString text() const { return m_edit->toPlainText(); }
    void setText(const QString &text);
    QPlainTextEdit *textEdit() const { return m_edit; }
    int visibleLines() const { return m_lines; }

Q_SIGNALS:
    void edited(const QString &text);

protected:
    int editorHeight() const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitLines();

    QPlainTextEdit *m_edit;
    int m_minLines;
    int m_maxLines;
    int m_lines;
    bool m_settingText = false;
};

} // namespace velmora
