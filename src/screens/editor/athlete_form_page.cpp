#include "screens/editor/athlete_form_page.h"

#include "services/sheet_session.h"
#include "widgets/page_stack.h"

#include <QVBoxLayout>

namespace velmora {

using namespace Qt::StringLiterals;

AthleteFormPage::AthleteFormPage(
    AthleteSheet sheet, const BrandingSettings &branding, Platform &, const Clock &clock, QWidget *parent) :
    QWidget(parent), m_session(new SheetSession(std::move(sheet), clock, this)), m_bar(new TopBar)
{
    setObjectName(u"athlete-form-page"_s);
    m_bar->setBackVisible(true);
    m_bar->setTitle(branding.title().toUpper());
    m_bar->setSubtitle(m_session->sheet().displayName());
    connect(m_bar, &TopBar::backRequested, this, &AthleteFormPage::backRequested);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    layout->addStretch(1);
}

AthleteFormPage::~AthleteFormPage() = default;

bool AthleteFormPage::flush()
{
    return m_session->flush();
}

} // namespace velmora
