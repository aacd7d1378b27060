/*
 * Test helpers that find a field's editing widget by its key. sectionOf scans each section for a
 * control named "field-" plus the key. fieldEditor first switches the page to that section and
 * then searches the whole page. editorIn returns the control's inner editor, or null when no
 * control has that name.
 */
#include "editor_driver.h"

#include "screens/editor/athlete_form_page.h"
#include "widgets/outlined_field.h"

#include <QTest>

namespace velmora::testing {

using namespace Qt::StringLiterals;

QWidget *editorIn(const QWidget &root, const QString &name)
{
    const auto *field = root.findChild<OutlinedField *>(name);
    return field ? field->editor() : nullptr;
}

int sectionOf(AthleteFormPage &page, const QString &key)
{
    const QString name = u"field-"_s + key;
    for (int i = 0; i < AthleteFormPage::sectionCount; ++i) {
        if (page.section(i).findChild<OutlinedField *>(name))
            return i;
    }
    return -1;
}

QWidget *fieldEditor(AthleteFormPage &page, const QString &key)
{
    const int section = sectionOf(page, key);
    // With -1, no section holds the key, so the current section stays as it is and the search
    // below runs over the whole page.
    if (section >= 0)
        page.setCurrentSection(section);
    return editorIn(page, u"field-"_s + key);
}

} // namespace velmora::testing
