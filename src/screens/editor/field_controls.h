#pragma once

#include "data/assessment_definitions.h"
#include "velmora_export.h"
#include "widgets/card.h"
#include "widgets/outlined_field.h"

#include <QList>

#include <functional>

class QCheckBox;

namespace velmora {

class FlowLayout;
class SheetSession;
class TextArea;
class TextField;

// The editor's controls bound to the sheet. Each shows the session's value under its key
// when made, writes every change the user makes, and takes a new value only when the
// sheet's value under its key changes elsewhere: the text being typed, its selection and
// its undo history are never replaced by a refresh. Object names are "field-" + key.
namespace fields {

// One line of text under `key`.
VELMORA_EXPORT TextField *line(SheetSession &session, const QString &key, const QString &label);
// Text under `key`, `lines` high (Return breaks lines; longer text scrolls inside).
VELMORA_EXPORT TextArea *area(SheetSession &session, const QString &key, const QString &label, int lines);

// An empty widget whose layout flows what is added to it, 10 apart both ways, each item
// as wide as `rule` says for the width available.
VELMORA_EXPORT QWidget *flowing(std::function<int(int)> rule);

// Item width rules of the available width.
VELMORA_EXPORT int twoColumnsFrom760(int available);
VELMORA_EXPORT int threeColumnsFrom800(int available);
VELMORA_EXPORT int threeColumnsFrom700(int available);

// Names the card after what its fields belong to ("Priorità 2") and each field after its label
// and that ("Area, Priorità 2"): the same labels repeat from card to card, and a screen reader
// reads a field alone.
VELMORA_EXPORT void nameWithin(QWidget &card, const QString &context);

} // namespace fields

// A card of five one-line fields, keys `prefix` + row + suffix, flowing three then two a
// line when 800 or more are available inside it, one a line below.
class VELMORA_EXPORT FiveFieldsCard final : public Card {
    Q_OBJECT
public:
    FiveFieldsCard(SheetSession &session, const QString &prefix, int row, const QList<FieldLabel> &columns,
        QWidget *parent = nullptr);
};

// A framed group of options bound to the sheet's checks, the group's label floating on its
// frame; the options flow and wrap, each with its editor label. Object names: the group's
// "checks-" + its name, the boxes' "check-" + key.
class VELMORA_EXPORT CheckGroupField final : public OutlinedField {
    Q_OBJECT
public:
    CheckGroupField(SheetSession &session, const CheckGroup &group, QWidget *parent = nullptr);

    QCheckBox *box(const QString &key) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    int editorHeight() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_options;
    FlowLayout *m_flow;
};

} // namespace velmora
