#pragma once

#include <QString>
#include <QWidget>

namespace velmora {
class AthleteFormPage;
}

namespace velmora::testing {

// The editing widget inside the control named `name` (a QLineEdit or a QPlainTextEdit).
QWidget *editorIn(const QWidget &root, const QString &name);
// The control bound to the field `key`, in whichever section holds it (built on the way);
// the page shows that section.
QWidget *fieldEditor(AthleteFormPage &page, const QString &key);
// The section of the page that holds the field `key`; -1 for the header band.
int sectionOf(AthleteFormPage &page, const QString &key);

} // namespace velmora::testing
