#pragma once

#include "models/progress.h"
#include "models/sheet_summary.h"
#include "velmora_export.h"

#include <QAbstractButton>
#include <QHash>
#include <QList>

#include <QWidget>
#include <optional>

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace velmora {

class TopBar;
class TrendChart;

// One sheet in the picker: its date, its author when imported, its season. Imported
// sheets are tinted. A click or Enter opens it; the bin asks to delete it.
class VELMORA_EXPORT SheetCard final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double aspect = 1.55;

    explicit SheetCard(const SheetSummary &sheet, QWidget *parent = nullptr);
    const QString &sheetId() const { return m_id; }
    bool isTinted() const { return m_imported; }
    // The texts of the card, top to bottom below its icon.
    QStringList lines() const;
    QToolButton &deleteButton() const { return *m_delete; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void deleteRequested(const QString &sheetId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_id;
    QString m_date;
    QString m_author;
    QString m_season;
    bool m_imported;
    bool m_hovered = false;
    QToolButton *m_delete;
};

// The sheets of one athlete, grouped by year, newest first: a section per year with its
// grid of cards (width / 210 columns, 1 to 6, cards 1.55 times as wide as high). With two
// sheets or more, above them, "Andamento": each section's average over the sheets' dates.
class VELMORA_EXPORT AthleteSheetPicker final : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 210;
    static constexpr int gap = 12;

    explicit AthleteSheetPicker(const QList<SheetSummary> &sheets, QWidget *parent = nullptr);

    // Shows these sheets instead (after an edit, or when one is gone); the title follows the
    // first of them, as the athlete's card does.
    void setSheets(const QList<SheetSummary> &sheets);
    QStringList sheetIds() const;
    // What tells the athlete from a namesake, under the title ("classe 1984"); empty for none.
    void setDistinction(const QString &distinction);
    TopBar &topBar() const { return *m_bar; }
    // The sections' averages of each sheet, for the trend; shown with two sheets or more.
    void setScores(const QHash<QString, QList<progress::SectionScore>> &scores);
    TrendChart &trend() const { return *m_trend; }
    static int columnsFor(int width);

Q_SIGNALS:
    // The back arrow, Alt+Left or Escape.
    void backRequested();
    void openRequested(const QString &sheetId);
    void newSheetRequested();
    // "Continua dall’ultima scheda": a new sheet carrying on from this one.
    void continueRequested(const QString &latestSheetId);
    void deleteRequested(const QString &sheetId);
    // "Esporta atleta…", with the sheets the coach kept ticked.
    void exportRequested(const QList<SheetSummary> &sheets);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void showTrend();
    void nameAthlete();
    // The sheet dated last (made last among those of one date).
    std::optional<SheetSummary> newestSheet() const;

    QList<SheetSummary> m_sheets;
    QString m_distinction;
    QHash<QString, QList<progress::SectionScore>> m_scores;
    QPushButton *m_new;
    QPushButton *m_continue;
    QWidget *m_trendPanel;
    TrendChart *m_trend;
    TopBar *m_bar;
    QWidget *m_content;
    QVBoxLayout *m_sections;
};

} // namespace velmora
