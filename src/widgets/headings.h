#pragma once

#include "velmora_export.h"

#include <QWidget>

namespace velmora {

// A full-width bar in the primary-container colour, radius 8: a bold title at the left
// and a smaller subtitle at the right, which keeps to one line while it takes at most 45%
// of the bar. The assessment sections use the larger form. It paints its texts itself, in
// the current scheme's colours: labels given a palette of their own would be handed back
// their old colours when the theme's style sheet is applied again.
class VELMORA_EXPORT SectionHeader final : public QWidget {
    Q_OBJECT
public:
    enum class Size { Section, Bar };
    SectionHeader(const QString &title, const QString &subtitle, Size size = Size::Section, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    // A short line under the title (a section's average then and now); empty for none.
    void setNote(const QString &note);
    QString note() const { return m_note; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return QSize(600, heightForWidth(600)); }
    QSize minimumSizeHint() const override { return QSize(120, heightForWidth(120)); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Layout {
        QRect title;
        QRect subtitle;
        QRect note;
    };
    Layout layoutFor(int width) const;
    QFont titleFont() const;
    QFont subtitleFont() const;

    QString m_title;
    QString m_subtitle;
    QString m_note;
    QMargins m_margins;
    bool m_large;
};

// A sub-heading: the title bold in the primary colour, underlined across the full width by
// a 2 px amber rule; 18 px above, 5 between text and rule, 10 below.
class VELMORA_EXPORT SubHeading final : public QWidget {
    Q_OBJECT
public:
    explicit SubHeading(const QString &title, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;
    QString m_title;
};

// A one-pixel rule across the full width in the outline-variant colour of the theme in use, so
// that a theme change recolours it at once.
class VELMORA_EXPORT Divider final : public QWidget {
    Q_OBJECT
public:
    explicit Divider(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(100, 1); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace velmora
