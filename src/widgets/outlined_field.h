#pragma once

#include "velmora_export.h"

#include <QWidget>

#include <functional>

namespace velmora {

// A dense outlined box with a floating label, 4 px corners, filled with the lowest surface
// colour: the frame of every text field, selector and date field. The label rests inside the
// box while it is empty and unfocused and floats on its top edge otherwise. The editing
// widget sits inside, without a frame of its own.
class VELMORA_EXPORT OutlinedField : public QWidget {
    Q_OBJECT
public:
    explicit OutlinedField(const QString &label, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    // A field under a column heading carries no label of its own.
    void setLabelShown(bool shown);
    bool isLabelShown() const { return m_labelShown; }

    // A message under the box in the error colour ("Campo obbligatorio"); empty clears it.
    void setErrorText(const QString &text);
    QString errorText() const { return m_error; }

    // A glyph at the right end of the box (the date field's calendar).
    void setTrailingGlyph(const QString &name);

    QWidget *editor() const { return m_editor; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Height of the frame's top band where a floating label sits, above the box.
    static constexpr int labelBand = 7;
    static constexpr int horizontalPadding = 12;
    static constexpr int verticalPadding = 9;

protected:
    // Puts `editor` inside the box; `isEmpty` tells whether the label may rest inside.
    void setEditor(QWidget *editor, std::function<bool()> isEmpty);
    // The box's inner height for the editor.
    virtual int editorHeight() const;
    // Called when the editor's content may have changed emptiness.
    void contentChanged();

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool isFloating() const;
    bool hasFocusInside() const;
    QRect boxRect() const;
    int errorHeight() const;
    void placeEditor();

    QString m_label;
    QString m_error;
    QString m_trailing;
    QWidget *m_editor = nullptr;
    std::function<bool()> m_isEmpty;
    bool m_labelShown = true;
    bool m_hovered = false;
};

} // namespace velmora
