#pragma once

#include "velmora_export.h"

#include <QWidget>

class QLabel;

namespace velmora {

// A full-width bar in the primary-container colour, radius 8: a bold title at the left
// and a smaller subtitle at the right. The assessment sections use the larger form.
class VELMORA_EXPORT SectionHeader final : public QWidget {
    Q_OBJECT
public:
    enum class Size { Section, Bar };
    SectionHeader(const QString &title, const QString &subtitle, Size size = Size::Section, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    QLabel *m_title;
    QLabel *m_subtitle;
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
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;
    QString m_title;
};

} // namespace velmora
