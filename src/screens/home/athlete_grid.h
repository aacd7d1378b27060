#pragma once

#include "velmora_export.h"

#include <QListView>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace velmora {

class AthleteCardAccessible;
class AthleteModel;
class BusyIndicator;
class SearchField;
class ThumbnailCache;

// The athletes as a grid of cards: width / 230 columns, 1 to 6, of equal width, 12 px apart,
// each card 1.35 times as wide as it is high. A click or Enter opens an athlete; the bin on
// a card, or the Delete key, asks to delete all its sheets. Ctrl+click and Shift+click choose
// athletes without opening them (Ctrl+Space, Shift+arrows and Ctrl+A from the keyboard); in
// the "Seleziona" mode a click, Space or Enter chooses and unchooses, and Escape ends it.
class VELMORA_EXPORT AthleteGridView final : public QListView {
    Q_OBJECT
public:
    static constexpr int columnWidth = 230;
    static constexpr int gap = 12;
    static constexpr double aspect = 1.35;

    AthleteGridView(ThumbnailCache &thumbnails, QWidget *parent = nullptr);

    // The number of columns for a grid of `width`.
    static int columnsFor(int width);
    int columns() const;
    // The card of `index` and its bin, in viewport coordinates.
    QRect cardRect(const QModelIndex &index) const;
    QRect binRect(const QModelIndex &index) const;
    // The card's "…", which opens its menu ("Esporta atleta…", "Elimina").
    QRect moreRect(const QModelIndex &index) const;

    bool isSelecting() const { return m_selecting; }
    void setSelecting(bool selecting);
    // The rows chosen, in the grid's order.
    QList<int> selectedRows() const;

Q_SIGNALS:
    void openRequested(const QModelIndex &index);
    void deleteRequested(const QModelIndex &index);
    // "Esporta atleta…" in the card's menu.
    void exportRequested(const QModelIndex &index);
    void selectingChanged(bool selecting);

protected:
    // The card's menu, under the pointer or, from the keyboard, on the current card.
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showCardMenu(const QModelIndex &index, const QPoint &at);
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Only Ctrl, Shift and the "Seleziona" mode choose: a plain click or arrow only moves.
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex &index, const QEvent *event = nullptr) const override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void updateGrid();

    QPersistentModelIndex m_hoveredBin;
    Qt::KeyboardModifiers m_releaseModifiers;
    bool m_selecting = false;
    friend class AthleteCardDelegate;
    friend class AthleteCardAccessible;
};

// The body of the home screen: the tool row (search, import, export, new sheet) above the
// grid of athletes, or a line saying there is none.
class VELMORA_EXPORT HomeAthleteGrid final : public QWidget {
    Q_OBJECT
public:
    HomeAthleteGrid(AthleteModel &model, ThumbnailCache &thumbnails, QWidget *parent = nullptr);

    SearchField &searchField() const { return *m_search; }
    AthleteGridView &view() const { return *m_view; }
    // While a backup runs: its buttons wait, and a ring says that work goes on.
    void setBusy(const QString &activity);
    void setIdle();
    QPushButton &reportsButton() const { return *m_reports; }
    QPushButton &selectButton() const { return *m_select; }

Q_SIGNALS:
    void newSheetRequested();
    void openAthleteRequested(int row);
    void deleteRequested(int row);
    void exportAthleteRequested(int row);
    void importRequested();
    void exportRequested();
    // "Report PDF…": of the athletes chosen, or of those shown when none is.
    void reportsRequested();

private:
    void showEmptyOrGrid();
    void showSelection();

    AthleteModel &m_model;
    SearchField *m_search;
    QToolButton *m_import;
    QToolButton *m_export;
    QPushButton *m_add;
    QPushButton *m_select;
    QPushButton *m_reports;
    QLabel *m_selection;
    BusyIndicator *m_busy;
    QLabel *m_activity;
    QStackedWidget *m_body;
    QLabel *m_empty;
    AthleteGridView *m_view;
};

} // namespace velmora
