#pragma once

#include "models/athlete_sheet.h"
#include "models/branding_settings.h"
#include "models/sheet_summary.h"
#include "velmora_export.h"
#include "widgets/page_stack.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QPushButton;
class QScrollArea;
class QToolButton;

namespace velmora {

class BusyIndicator;
class Clock;
class HeaderBand;
class Platform;
class ReportJobs;
class SaveIndicator;
class SectionNavigation;
class SheetSession;
class TopBar;

// The page on which one sheet is edited, over a SheetSession that holds it, announces its
// changes and stores it: the top bar (title, save state, "Salva", "Stampa", "Salva PDF"),
// the navigation between the five sections (a rail from a width of 900, a bar at the bottom
// below), the header band with the sheet date and season, and the selected section in a
// centred scroll area. Each section is built once and keeps its widgets; every control
// follows its own value, so nothing the user is typing is ever replaced. Edits that could not
// be stored keep the page open until they are, or until the coach chooses to lose them.
class VELMORA_EXPORT AthleteFormPage final : public QWidget, public ClosablePage {
    Q_OBJECT
public:
    static constexpr int sectionCount = 5;
    // The window width from which the navigation is a rail at the left.
    static constexpr int railFrom = 900;

    AthleteFormPage(AthleteSheet sheet, const BrandingSettings &branding, Platform &platform, ReportJobs &reports,
        const Clock &clock, QWidget *parent = nullptr);
    ~AthleteFormPage() override;

    SheetSession &session() const { return *m_session; }
    // Stores what is not stored yet: when the page closes and when the application quits.
    bool flush();
    // Stores what is not stored yet; when that fails, asks whether to lose it.
    bool mayClose() override;
    // Whether the coach chose to lose edits that could not be stored.
    bool abandonedEdits() const { return m_abandoned; }

    // The question asked before unsaved edits are lost: true to lose them.
    static bool confirmLosingEdits(QWidget *parent);

    // Reads one sheet whole; nothing when it cannot be read.
    using SheetReader = std::function<std::optional<AthleteSheet>(const QString &id)>;
    // The athlete's other sheets, newest first, offered in "Confronta con". A sheet opens with
    // the comparison last chosen for it on this machine while that sheet is still offered;
    // otherwise, once a coach has chosen a comparison, compared with its latest earlier one
    // until "Nessun confronto" is chosen again.
    void offerComparisons(const QList<SheetSummary> &others, SheetReader read);
    // Compares with the sheet `id`, read once and never edited; an empty id: no comparison.
    void compareWith(const QString &id);
    const std::optional<AthleteSheet> &comparison() const { return m_comparison; }

    int currentSection() const;
    void setCurrentSection(int index);
    // The section's content, built on first use.
    QWidget &section(int index);

    // "Salva": stores the sheet now.
    void save();
    void savePdf();
    void printPdf();
    // "Scheda di sintesi": the one-page card of the sheet, saved to a file.
    void saveCard();

Q_SIGNALS:
    // The back arrow, Alt+Left or Escape.
    void backRequested();
    void transientMessage(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildSection(int index, QWidget *parent);
    void buildNextSection();
    void placeNavigation();
    void alignHeader();
    void keepBarLastInTabOrder(QWidget *section);
    void addShortcuts();
    void showReportJobs();
    void showComparison();

    SheetSession *m_session;
    Platform &m_platform;
    std::optional<QByteArray> m_logo;
    TopBar *m_bar;
    SaveIndicator *m_saveState;
    BusyIndicator *m_busy;
    QToolButton *m_saveButton;
    QPushButton *m_printButton;
    QPushButton *m_savePdfButton;
    QPushButton *m_cardButton;
    SectionNavigation *m_rail;
    SectionNavigation *m_navigationBar;
    HeaderBand *m_header;
    QWidget *m_sections;
    int m_current = 0;
    std::array<QScrollArea *, sectionCount> m_scrolls {};
    std::array<QWidget *, sectionCount> m_built {};
    ReportJobs &m_reports;
    bool m_prebuildStarted = false;
    bool m_abandoned = false;
    QList<SheetSummary> m_comparable;
    SheetReader m_readSheet;
    std::optional<AthleteSheet> m_comparison;
};

} // namespace velmora
