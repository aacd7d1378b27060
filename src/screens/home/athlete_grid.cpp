/*
 * Shows the home screen's athletes as a wrapping grid of painted cards with a row of tools above
 * it. AthleteGridView, a QListView in icon mode, sizes its grid cells to the viewport and turns
 * mouse, key and menu input into open, delete and export requests by model index.
 * AthleteCardDelegate paints each card from the model's roles and the ThumbnailCache's photos, and
 * shares with the view the bin and menu rectangles the view hit-tests. HomeAthleteGrid wires the
 * search field, buttons and selection mode to the view and model, relays the view's requests as
 * row numbers, and switches between the grid and an empty text on each model reset.
 */
#include "screens/home/athlete_grid.h"

#include "models/wording.h"
#include "screens/home/athlete_grid_accessible.h"
#include "screens/home/athlete_model.h"
#include "screens/home/thumbnail_cache.h"
#include "widgets/busy_indicator.h"
#include "widgets/buttons.h"
#include "widgets/card.h"
#include "widgets/color_scheme.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/search_field.h"

#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

constexpr int padding = 16;
constexpr int avatarSide = 48;
constexpr int binSide = 36;
constexpr int sideMargin = 12;

} // namespace

// Paints a card per athlete: avatar and bin on top, name, count and club at the bottom.
class AthleteCardDelegate final : public QStyledItemDelegate {
public:
    AthleteCardDelegate(AthleteGridView &view, ThumbnailCache &thumbnails) :
        QStyledItemDelegate(&view), m_view(view), m_thumbnails(thumbnails)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const ColorScheme &scheme = ColorScheme::current();
        // The delegate gets a whole grid cell. The card is inset by half a gap on each side, so
        // neighbouring cards are one full gap apart; cardRect gives the view the same rectangle.
        const QRect card = option.rect.adjusted(
            AthleteGridView::gap / 2, AthleteGridView::gap / 2, -AthleteGridView::gap / 2, -AthleteGridView::gap / 2);
        painter->save();
        Card::paintSurface(*painter, card, Card::fill(),
            { .hovered = bool(option.state & QStyle::State_MouseOver),
                .focused = (option.state & QStyle::State_HasFocus) && m_view.hasFocus() });
        // A chosen card: tinted, edged in the primary colour, a tick over its avatar.
        const bool chosen = option.state & QStyle::State_Selected;
        if (chosen) {
            QColor tint = scheme.primary;
            tint.setAlphaF(0.10f);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), 12, 12);
            painter->fillPath(shape, tint);
            painter->setPen(QPen(scheme.primary, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(shape);
        }

        // Avatar: the photo, or a person on the primary container.
        const QRect avatar(card.left() + padding, card.top() + padding, avatarSide, avatarSide);
        QPainterPath circle;
        circle.addEllipse(QRectF(avatar));
        QImage photo;
        // A thumbnail is asked for only when the model says a photo exists, keyed by
        // representative id and update time. A null image falls back to the placeholder, and the
        // view repaints whenever the cache emits ready.
        if (index.data(AthleteModel::HasPhotoRole).toBool()) {
            photo = m_thumbnails.thumbnail(index.data(AthleteModel::RepresentativeIdRole).toString(),
                index.data(AthleteModel::UpdatedAtRole).toString());
        }
        if (!photo.isNull()) {
            // Clipping to the circle crops the square image round; clipping is switched off again
            // before anything else is painted.
            painter->setClipPath(circle);
            painter->drawImage(QRectF(avatar), photo);
            painter->setClipping(false);
        } else {
            painter->fillPath(circle, scheme.primaryContainer);
            icons::icon(u"person"_s, icons::Tint::OnPrimaryContainer).paint(painter, avatar.adjusted(10, 10, -10, -10));
        }

        if (chosen) {
            // The tick overhangs the avatar's lower right corner by a few pixels, on a
            // surface-coloured disc one pixel larger so that it stands out from the photo.
            const QRect tick(avatar.right() - 14, avatar.bottom() - 14, 20, 20);
            painter->setPen(Qt::NoPen);
            painter->setBrush(scheme.surface);
            painter->drawEllipse(tick.adjusted(-1, -1, 1, 1));
            icons::icon(u"check_circle"_s, icons::Tint::Primary).paint(painter, tick);
        }

        // Bin.
        const QRect bin = binRect(card);
        // mouseMoveEvent sets m_hoveredBin only while the pointer is over this card's bin, and
        // leaveEvent clears it.
        if (m_view.m_hoveredBin == index) {
            QColor layer = scheme.error;
            layer.setAlphaF(0.1f);
            painter->setPen(Qt::NoPen);
            painter->setBrush(layer);
            painter->drawEllipse(bin);
        }
        icons::icon(u"delete"_s, m_view.m_hoveredBin == index ? icons::Tint::Error : icons::Tint::OnSurfaceVariant)
            .paint(painter, bin.adjusted(7, 7, -7, -7));
        // The card's menu, for the mouse; the context-menu key opens the same.
        icons::icon(u"more_vert"_s, icons::Tint::OnSurfaceVariant)
            .paint(painter, moreRect(card).adjusted(7, 7, -7, -7));

        // Name (up to two lines), count, club: from the bottom up.
        const int textWidth = card.width() - 2 * padding;
        QFont base = option.font;
        QFont small = base;
        small.setPixelSize(std::max(12, base.pixelSize() - 1));
        const QFontMetrics smallMetrics(small);
        // QRect::bottom() is the last pixel row, hence the +1. Each line is placed above the one
        // before it, and bottom moves up past it.
        int bottom = card.bottom() - padding + 1;
        const QString club = index.data(AthleteModel::ClubRole).toString();
        if (!club.isEmpty()) {
            painter->setFont(small);
            painter->setPen(scheme.onSurfaceVariant);
            const QRect line(card.left() + padding, bottom - smallMetrics.height(), textWidth, smallMetrics.height());
            painter->drawText(
                line, Qt::AlignLeft | Qt::AlignVCenter, smallMetrics.elidedText(club, Qt::ElideRight, textWidth));
            bottom = line.top() - 2;
        }
        // The count line is drawn even without a club, in which case it sits at the bottom itself.
        const int count = index.data(AthleteModel::SheetCountRole).toInt();
        QFont countFont = small;
        countFont.setWeight(QFont::DemiBold);
        painter->setFont(countFont);
        painter->setPen(scheme.primary);
        const QRect countLine(card.left() + padding, bottom - smallMetrics.height(), textWidth, smallMetrics.height());
        // A namesake's card says which of them it is beside its count.
        const QString distinction = index.data(AthleteModel::DistinctionRole).toString();
        const QString countText
            = distinction.isEmpty() ? wording::sheetCount(count) : wording::sheetCount(count) + u" · "_s + distinction;
        painter->drawText(countLine, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(countFont).elidedText(countText, Qt::ElideRight, textWidth));
        bottom = countLine.top() - 4;

        QFont nameFont = base;
        nameFont.setBold(true);
        nameFont.setPixelSize(base.pixelSize() + 2);
        const QFontMetrics nameMetrics(nameFont);
        const QStringList lines = twoLines(index.data().toString(), nameMetrics, textWidth);
        painter->setFont(nameFont);
        painter->setPen(scheme.onSurface);
        // The name's one or two lines end just above the count, so their top is found by counting
        // back from there.
        const int top = bottom - int(lines.size()) * nameMetrics.height();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            painter->drawText(
                QRect(card.left() + padding, top + int(i) * nameMetrics.height(), textWidth, nameMetrics.height()),
                Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
        }
        painter->restore();
    }

    // Every card is one grid cell, as computed by updateGrid, so the delegate never sizes cards
    // itself.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return m_view.gridSize(); }

    static QRect binRect(const QRect &card)
    {
        // The bin reaches 8 pixels into the padding at the right and 4 into it at the top: for a
        // card whose right edge is x, it spans x - 16 - 36 + 8 = x - 44 to x - 9.
        return QRect(card.right() - padding - binSide + 8, card.top() + padding - 4, binSide, binSide);
    }
    // Shifted 32 pixels left, the menu button overlaps the bin by 4 pixels. Clicks and tooltips in
    // that strip go to the bin, which mouseReleaseEvent and viewportEvent test first.
    static QRect moreRect(const QRect &card) { return binRect(card).translated(-binSide + 4, 0); }

private:
    // At most two lines, the second cut with an ellipsis.
    static QStringList twoLines(const QString &text, const QFontMetrics &metrics, int width)
    {
        if (metrics.horizontalAdvance(text) <= width)
            return { text };
        // Walks back from the end of the text to the last space whose left part fits. For a name
        // whose first two words fit but not all three, cut lands on the second space. lastIndexOf
        // returns -1 once no space is left, which ends the loop.
        int cut = int(text.size());
        while (cut > 0 && metrics.horizontalAdvance(text.left(cut)) > width)
            cut = int(text.lastIndexOf(u' ', cut - 1));
        // With no space to break at, or a first word already too wide, the whole name becomes one
        // elided line.
        if (cut <= 0)
            return { metrics.elidedText(text, Qt::ElideRight, width) };
        // The space at cut is dropped, and whatever remains, however long, is elided onto the
        // second line.
        return { text.left(cut), metrics.elidedText(text.mid(cut + 1), Qt::ElideRight, width) };
    }

    AthleteGridView &m_view;
    ThumbnailCache &m_thumbnails;
};

AthleteGridView::AthleteGridView(ThumbnailCache &thumbnails, QWidget *parent) : QListView(parent)
{
    // Installed on the first construction only, so the grid's accessibility factory is registered
    // once per process.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(athleteGridAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(u"athlete-grid"_s);
    setAccessibleName(u"Atleti"_s);
    // Icon mode with left-to-right flow and wrapping lays the cards out in rows. Adjust lays them
    // out again on every resize, and uniform sizes let the view skip measuring each item.
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setSpacing(0);
    // These margins plus the half gap inside each cell put each outer card's edge sideMargin
    // pixels from the widget's edge.
    setViewportMargins(sideMargin - AthleteGridView::gap / 2, 0, sideMargin - AthleteGridView::gap / 2, 0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setItemDelegate(new AthleteCardDelegate(*this, thumbnails));
    // A click on the bin never gets here: the release is taken before. One that chooses athletes
    // does not open them.
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        // mouseReleaseEvent stores m_releaseModifiers before the base class emits clicked, so a
        // Ctrl or Shift click only changes the choice and does not open the card.
        if (!m_selecting && !(m_releaseModifiers & (Qt::ControlModifier | Qt::ShiftModifier)))
            Q_EMIT openRequested(index);
    });
    connect(&thumbnails, &ThumbnailCache::ready, viewport(), qOverload<>(&QWidget::update));
    updateGrid();
}

int AthleteGridView::columnsFor(int width)
{
    // A width under one columnWidth still gives one column, and any width beyond six columnWidths
    // gives six.
    return std::clamp(width / columnWidth, 1, 6);
}

int AthleteGridView::columns() const
{
    return columnsFor(width());
}

void AthleteGridView::updateGrid()
{
    // Equal columns over the whole viewport; each card keeps half a gap on each side. The
    // scroll bar's room is always kept, as the list's own layout keeps it: a row that needs
    // it would wrap (and one pixel more, as that layout wraps a row that just fills it).
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // For example, a 1000-pixel viewport with a 16-pixel scroll bar leaves 983; over three columns
    // each cell is 327 wide, the card that width less gap, and its height that width divided by
    // aspect, rounded.
    const int available = std::max(maximumViewportSize().width() - scrollBar - 1, 1);
    // The floor of gap + 1 keeps the card at least one pixel wide however narrow the view.
    const int cell = std::max(available / columns(), gap + 1);
    const int cardWidth = cell - gap;
    const int cardHeight = int(std::round(cardWidth / aspect));
    const QSize grid(cell, cardHeight + gap);
    if (gridSize() != grid)
        setGridSize(grid);
}

void AthleteGridView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    updateGrid();
}

QRect AthleteGridView::cardRect(const QModelIndex &index) const
{
    return visualRect(index).adjusted(gap / 2, gap / 2, -gap / 2, -gap / 2);
}

QRect AthleteGridView::binRect(const QModelIndex &index) const
{
    return AthleteCardDelegate::binRect(cardRect(index));
}

QRect AthleteGridView::moreRect(const QModelIndex &index) const
{
    return AthleteCardDelegate::moreRect(cardRect(index));
}

void AthleteGridView::setSelecting(bool selecting)
{
    // The early return on an unchanged value stops the loop between the tool button's toggled
    // signal and selectingChanged, which sets the button back.
    if (selecting == m_selecting)
        return;
    m_selecting = selecting;
    // While choosing, a click or Space adds a card to the others or takes it away.
    setSelectionMode(selecting ? QAbstractItemView::MultiSelection : QAbstractItemView::ExtendedSelection);
    // Leaving the mode drops every choice, and selectionChanged then updates the count label.
    if (!selecting)
        clearSelection();
    Q_EMIT selectingChanged(selecting);
}

QItemSelectionModel::SelectionFlags AthleteGridView::selectionCommand(
    const QModelIndex &index, const QEvent *event) const
{
    // Moving the current card from code never chooses it.
    if (!event)
        return QItemSelectionModel::NoUpdate;
    if (m_selecting)
        return QListView::selectionCommand(index, event);
    // Outside selection mode a plain click or key only moves the current card and leaves the
    // choice untouched; the list's extended selection applies only with Ctrl or Shift. Other
    // events keep the base behaviour.
    Qt::KeyboardModifiers modifiers;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        modifiers = static_cast<const QMouseEvent *>(event)->modifiers();
        break;
    case QEvent::KeyPress:
        modifiers = static_cast<const QKeyEvent *>(event)->modifiers();
        break;
    default:
        return QListView::selectionCommand(index, event);
    }
    if (!(modifiers & (Qt::ControlModifier | Qt::ShiftModifier)))
        return QItemSelectionModel::NoUpdate;
    return QListView::selectionCommand(index, event);
}

QList<int> AthleteGridView::selectedRows() const
{
    // selectedIndexes comes in the order the cards were chosen, so the rows are sorted ascending.
    // The list is empty until a model is set.
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &index : selectionModel()->selectedIndexes())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void AthleteGridView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // In selection mode Enter toggles the current card, as Space does, instead of opening it, so
    // this test must come before the open below.
    if (m_selecting && current.isValid() && enter) {
        selectionModel()->select(current, QItemSelectionModel::Toggle);
        return;
    }
    // Escape first leaves selection mode, or otherwise clears a choice made with Ctrl or Shift;
    // with neither, it goes on to the list's own handling.
    if (event->key() == Qt::Key_Escape && (m_selecting || !selectedRows().isEmpty())) {
        if (m_selecting)
            setSelecting(false);
        else
            clearSelection();
        return;
    }
    if (current.isValid() && enter) {
        Q_EMIT openRequested(current);
        return;
    }
    // Delete only emits the request; whoever receives deleteRequested decides what happens to the
    // athlete.
    if (current.isValid() && event->key() == Qt::Key_Delete) {
        Q_EMIT deleteRequested(current);
        return;
    }
    QListView::keyPressEvent(event);
}

void AthleteGridView::contextMenuEvent(QContextMenuEvent *event)
{
    const bool mouse = event->reason() == QContextMenuEvent::Mouse;
    // From the keyboard the menu is for the current card and opens at its centre. With no card
    // under the pointer, or no current card, the event is ignored and passes to the parent.
    const QModelIndex index = mouse ? indexAt(event->pos()) : currentIndex();
    if (!index.isValid()) {
        event->ignore();
        return;
    }
    showCardMenu(index, mouse ? event->globalPos() : viewport()->mapToGlobal(cardRect(index).center()));
    event->accept();
}

void AthleteGridView::showCardMenu(const QModelIndex &index, const QPoint &at)
{
    QMenu menu(this);
    menu.setObjectName(u"athlete-menu"_s);
    // menu.exec runs its own event loop, during which the model can change. The persistent index
    // turns invalid if its row goes, and the actions then emit nothing.
    const QPersistentModelIndex target(index);
    QAction *exportAction = menu.addAction(icons::icon(u"upload"_s), u"Esporta atleta…"_s);
    exportAction->setObjectName(u"export-athlete-action"_s);
    connect(exportAction, &QAction::triggered, this, [this, target] {
        if (target.isValid())
            Q_EMIT exportRequested(target);
    });
    QAction *deleteAction = menu.addAction(icons::icon(u"delete"_s), u"Elimina"_s);
    deleteAction->setObjectName(u"delete-athlete-action"_s);
    connect(deleteAction, &QAction::triggered, this, [this, target] {
        if (target.isValid())
            Q_EMIT deleteRequested(target);
    });
    menu.exec(at);
}

void AthleteGridView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only the bin's own square counts as hovered, not the whole card, and the viewport repaints
    // only when that changes.
    const QPersistentModelIndex bin
        = index.isValid() && binRect(index).contains(event->position().toPoint()) ? index : QModelIndex();
    if (bin != m_hoveredBin) {
        m_hoveredBin = bin;
        viewport()->update();
    }
    // Every card shows a pointing hand, since a click anywhere on it opens it.
    viewport()->setCursor(index.isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QListView::mouseMoveEvent(event);
}

void AthleteGridView::mouseReleaseEvent(QMouseEvent *event)
{
    // Stored first, so the clicked handler set up in the constructor, which runs from the base
    // release below, sees this release's modifiers.
    m_releaseModifiers = event->modifiers();
    const QModelIndex index = indexAt(event->position().toPoint());
    // The bin and the menu button act on release and return before the base class, so no clicked
    // is emitted and the card does not open. setCurrentIndex passes no event, so selectionCommand
    // leaves the choice unchanged.
    if (event->button() == Qt::LeftButton && index.isValid() && binRect(index).contains(event->position().toPoint())) {
        setCurrentIndex(index);
        Q_EMIT deleteRequested(index);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && index.isValid() && moreRect(index).contains(event->position().toPoint())) {
        setCurrentIndex(index);
        showCardMenu(index, viewport()->mapToGlobal(moreRect(index).bottomLeft()));
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void AthleteGridView::leaveEvent(QEvent *event)
{
    m_hoveredBin = QModelIndex();
    viewport()->update();
    QListView::leaveEvent(event);
}

bool AthleteGridView::viewportEvent(QEvent *event)
{
    // Every tooltip event on the viewport is consumed. The bin and the menu button get their own
    // words; anywhere else a showing tooltip is hidden, so the base class never shows an item
    // tooltip.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && binRect(index).contains(help->pos())) {
            QToolTip::showText(help->globalPos(), u"Elimina"_s, viewport(), binRect(index));
            return true;
        }
        if (index.isValid() && moreRect(index).contains(help->pos())) {
            QToolTip::showText(help->globalPos(), u"Altre azioni"_s, viewport(), moreRect(index));
            return true;
        }
        QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

// The search field and buttons come from shared helpers. The constructor names each widget, places
// them in a centred flow row above a stack that holds the grid and the empty text, and connects
// them.
HomeAthleteGrid::HomeAthleteGrid(AthleteModel &model, ThumbnailCache &thumbnails, QWidget *parent) :
    QWidget(parent),
    m_model(model),
    m_search(new SearchField(u"Cerca atleta per nome o cognome"_s)),
    m_import(buttons::icon(u"download"_s, u"Importa database"_s)),
    m_export(buttons::icon(u"upload"_s, u"Esporta database"_s)),
    m_add(buttons::filled(u"Aggiungi scheda"_s, u"person_add"_s)),
    m_select(buttons::outlined(u"Seleziona"_s, u"check_box"_s)),
    m_reports(buttons::outlined(u"Report PDF…"_s, u"picture_as_pdf"_s)),
    m_selection(new QLabel),
    m_busy(new BusyIndicator(24)),
    m_activity(new QLabel),
    m_body(new QStackedWidget),
    m_empty(new QLabel),
    m_view(new AthleteGridView(thumbnails))
{
    m_search->setObjectName(u"athlete-search"_s);
    m_search->setMaximumWidth(420);
    m_search->setMinimumWidth(220);
    m_search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_import->setObjectName(u"import-database-button"_s);
    m_export->setObjectName(u"export-database-button"_s);
    m_add->setObjectName(u"add-sheet-button"_s);
    m_select->setObjectName(u"select-athletes-button"_s);
    // Checkable so the button shows whether selection mode is on; its toggled signal and the
    // view's selectingChanged keep the two in step.
    m_select->setCheckable(true);
    m_select->setToolTip(u"Scegli gli atleti per i report: clic, Spazio o Invio su una scheda; Esc per finire"_s);
    m_reports->setObjectName(u"batch-report-button"_s);
    m_reports->setToolTip(u"I PDF degli atleti scelti, o di quelli mostrati se nessuno è scelto"_s);
    m_selection->setObjectName(u"selection-count"_s);
    // The count, spinner and activity text start hidden; showSelection and setBusy show them.
    m_selection->hide();
    m_busy->hide();
    m_activity->hide();
    m_activity->setObjectName(u"backup-activity"_s);

    auto *tools = new QWidget;
    auto *flow = new FlowLayout(tools, 12, 12);
    flow->setCentered(true);
    flow->addWidget(m_search);
    flow->addWidget(m_import);
    flow->addWidget(m_export);
    flow->addWidget(m_add);
    flow->addWidget(m_select);
    flow->addWidget(m_reports);
    flow->addWidget(m_selection);
    flow->addWidget(m_busy);
    flow->addWidget(m_activity);

    QFont heading = m_empty->font();
    heading.setPixelSize(22);
    m_empty->setFont(heading);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setObjectName(u"empty-state"_s);
    m_empty->setWordWrap(true);
    // The model is set before the selection model is connected further down, because the view has
    // a selection model only once it has a model.
    m_view->setModel(&model);
    m_body->addWidget(m_view);
    m_body->addWidget(m_empty);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(12);
    auto *toolsRow = new QHBoxLayout;
    toolsRow->setContentsMargins(16, 0, 16, 0);
    toolsRow->addWidget(tools);
    layout->addLayout(toolsRow);
    layout->addWidget(m_body, 1);

    // A search that changes the rows resets the model, which shows the grid or the empty text.
    connect(m_search, &QLineEdit::textChanged, &m_model, &AthleteModel::setSearchText);
    connect(m_add, &QPushButton::clicked, this, &HomeAthleteGrid::newSheetRequested);
    connect(m_import, &QToolButton::clicked, this, &HomeAthleteGrid::importRequested);
    connect(m_export, &QToolButton::clicked, this, &HomeAthleteGrid::exportRequested);
    connect(m_view, &AthleteGridView::openRequested, this,
        [this](const QModelIndex &index) { Q_EMIT openAthleteRequested(index.row()); });
    connect(m_view, &AthleteGridView::deleteRequested, this,
        [this](const QModelIndex &index) { Q_EMIT deleteRequested(index.row()); });
    connect(m_view, &AthleteGridView::exportRequested, this,
        [this](const QModelIndex &index) { Q_EMIT exportAthleteRequested(index.row()); });
    connect(&model, &QAbstractItemModel::modelReset, this, &HomeAthleteGrid::showEmptyOrGrid);
    connect(m_select, &QPushButton::toggled, m_view, &AthleteGridView::setSelecting);
    connect(m_view, &AthleteGridView::selectingChanged, this, [this](bool selecting) {
        m_select->setChecked(selecting);
        // Entering the mode moves focus to the grid, so Space, Enter and Escape reach it at once.
        if (selecting)
            m_view->setFocus(Qt::OtherFocusReason);
        showSelection();
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &HomeAthleteGrid::showSelection);
    connect(&model, &QAbstractItemModel::modelReset, this, &HomeAthleteGrid::showSelection);
    connect(m_reports, &QPushButton::clicked, this, &HomeAthleteGrid::reportsRequested);
    // Called once here because no reset has happened yet for the signals to report.
    showEmptyOrGrid();
    showSelection();
}

void HomeAthleteGrid::showSelection()
{
    const qsizetype chosen = m_view->selectedRows().size();
    // The count shows while in selection mode, and also while cards chosen with Ctrl or Shift
    // remain outside it.
    const bool choosing = m_view->isSelecting() || chosen > 0;
    m_selection->setVisible(choosing);
    // Only one athlete takes the singular; zero uses the plural, so entering the mode reads "0
    // atleti scelti".
    m_selection->setText(chosen == 1 ? u"1 atleta scelto"_s : u"%1 atleti scelti"_s.arg(chosen));
    const QString reports
        = choosing && chosen > 0 ? u"Report PDF degli atleti scelti"_s : u"Report PDF degli atleti mostrati"_s;
    m_reports->setAccessibleName(reports);
    // The report button needs at least one row, whether chosen or shown.
    m_reports->setEnabled(m_model.rowCount() > 0);
}

void HomeAthleteGrid::showEmptyOrGrid()
{
    if (m_model.rowCount() > 0) {
        m_body->setCurrentWidget(m_view);
        return;
    }
    // An empty model during a search means nothing matched; otherwise there are no athletes at
    // all.
    m_empty->setText(m_model.isSearching() ? u"Nessun atleta trovato"_s : u"Nessuna scheda atleta"_s);
    m_body->setCurrentWidget(m_empty);
}

void HomeAthleteGrid::setBusy(const QString &activity)
{
    // Only import and export are disabled while busy, and the rest of the grid stays usable.
    // setIdle reverses exactly these steps.
    m_import->setEnabled(false);
    m_export->setEnabled(false);
    m_activity->setText(activity);
    m_activity->show();
    m_busy->show();
}

void HomeAthleteGrid::setIdle()
{
    m_import->setEnabled(true);
    m_export->setEnabled(true);
    m_activity->hide();
    m_busy->hide();
}

} // namespace velmora
