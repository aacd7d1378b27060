/*
 * Builds the questions of the backup actions on the shared Dialog: an import preview that gives,
 * per athlete, the sheets in the file, the new ones and those already present; a checklist of an
 * athlete's sheets to export; and the file name of an athlete's backup. Each function builds its
 * dialog on the stack, runs exec and turns the answer into its return value, keeping nothing
 * between calls.
 */
#include "screens/home/backup_dialogs.h"

#include "data/assessment_definitions.h"
#include "models/wording.h"
#include "services/pdf/pdf_file_name.h"
#include "widgets/dialogs.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora::backupDialogs {

using namespace Qt::StringLiterals;

namespace {

// Rows beyond these scroll, so that a file of many athletes keeps the dialog on screen.
constexpr int visibleRows = 10;

// The cell is read-only and not selectable, since only ItemIsEnabled is set. Text is left-aligned
// unless the caller passes another alignment, as it does for numbers.
QTableWidgetItem *cell(const QString &text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(alignment);
    return item;
}

// Builds one row per athlete of the preview, in five columns.
QTableWidget *athleteTable(const ImportPreview &preview)
{
    auto *table = new QTableWidget(int(preview.athletes.size()), 5);
    table->setObjectName(u"import-preview-table"_s);
    table->setAccessibleName(u"Schede del file per atleta"_s);
    table->setHorizontalHeaderLabels({ u"Atleta"_s, u"Autore"_s, u"Nel file"_s, u"Nuove"_s, u"Già presenti"_s });
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setShowGrid(false);
    table->setWordWrap(false);
    // By name, as the home screen lists athletes, not in the file's order.
    QList<AthleteImport> athletes = preview.athletes;
    // localeAwareCompare orders the names; the sort is stable, so equal names keep the order they
    // had in the file.
    std::stable_sort(athletes.begin(), athletes.end(),
        [](const AthleteImport &a, const AthleteImport &b) { return QString::localeAwareCompare(a.name, b.name) < 0; });
    const Qt::Alignment number = Qt::AlignRight | Qt::AlignVCenter;
    for (int row = 0; row < table->rowCount(); ++row) {
        const AthleteImport &athlete = athletes[row];
        // A namesake is said under the name: after the import the two stand apart.
        QTableWidgetItem *name
            = cell(athlete.namesake.isEmpty() ? athlete.name : athlete.name + u'\n' + athlete.namesake);
        if (!athlete.namesake.isEmpty())
            name->setToolTip(athlete.namesake);
        table->setItem(row, 0, name);
        table->setItem(row, 1, cell(athlete.authors.join(u", "_s)));
        table->setItem(row, 2, cell(QString::number(athlete.sheets), number));
        table->setItem(row, 3, cell(QString::number(athlete.added), number));
        table->setItem(row, 4, cell(QString::number(athlete.present), number));
    }
    QHeaderView &header = *table->horizontalHeader();
    header.setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column fits its contents except the name, which takes the width left over.
    header.setSectionResizeMode(0, QHeaderView::Stretch);
    table->resizeRowsToContents();
    // Shows between 1 and visibleRows rows: 25 athletes make a table 10 rows high, with the rest
    // scrolling, and 3 athletes make it 3 rows high. The height is measured from the first row, or
    // from the header when there are no rows.
    const int shown = std::clamp(table->rowCount(), 1, visibleRows);
    const int rowHeight = table->rowCount() > 0 ? table->rowHeight(0) : header.height();
    table->setFixedHeight(header.height() + shown * rowHeight + 2 * table->frameWidth());
    return table;
}

} // namespace

bool confirmImport(QWidget *parent, const ImportPreview &preview)
{
    Dialog dialog(u"Anteprima dell’importazione"_s, parent);
    dialog.setObjectName(u"import-preview-dialog"_s);
    dialog.setContentWidth(560);
    auto *intro = new QLabel(u"Prima di scrivere qualcosa, ecco che cosa aggiungerebbe l’importazione."_s);
    intro->setWordWrap(true);
    dialog.body().addWidget(intro);
    // The table appears only when the preview lists athletes, and it becomes the intro's buddy.
    if (!preview.athletes.isEmpty()) {
        QWidget *table = athleteTable(preview);
        dialog.body().addWidget(table);
        intro->setBuddy(table);
    }
    auto *total = new QLabel(u"Totale: %1 nel file, %2"_s.arg(
        wording::sheetCount(preview.sheets), wording::importCounts(preview.added, preview.present)));
    total->setObjectName(u"import-preview-total"_s);
    total->setWordWrap(true);
    dialog.body().addWidget(total);
    QPushButton *cancel = dialog.addCancelButton(u"Annulla"_s);
    QPushButton *accept = dialog.addMainButton(u"Importa"_s);
    QObject::connect(accept, &QPushButton::clicked, &dialog, &QDialog::accept);
    // With nothing new, Importa is disabled and Annulla becomes the default and takes focus, so
    // Enter closes without importing. The note names either an empty file or the sheets already
    // present.
    if (preview.added == 0) {
        auto *nothing
            = new QLabel(preview.sheets == 0 ? u"Il file non contiene schede"_s : wording::nothingNew(preview.sheets));
        nothing->setObjectName(u"import-preview-nothing-new"_s);
        nothing->setWordWrap(true);
        dialog.body().addWidget(nothing);
        accept->setEnabled(false);
        cancel->setDefault(true);
        cancel->setFocus(Qt::OtherFocusReason);
    } else {
        accept->setFocus(Qt::OtherFocusReason);
    }
    return dialog.exec() == QDialog::Accepted;
}

std::optional<QList<SheetSummary>> chooseSheets(QWidget *parent, const QList<SheetSummary> &sheets)
{
    Dialog dialog(u"Esporta atleta"_s, parent);
    dialog.setObjectName(u"export-sheets-dialog"_s);
    dialog.setContentWidth(360);
    // An empty list leaves the athlete's name blank in the intro.
    auto *intro = new QLabel(u"Le schede di %1 da mettere nel file di backup:"_s.arg(
        sheets.isEmpty() ? QString() : sheets.first().displayName()));
    intro->setWordWrap(true);
    dialog.body().addWidget(intro);

    // Newest first, as the picker shows them.
    QList<SheetSummary> ordered = sheets;
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const SheetSummary &a, const SheetSummary &b) { return a.sheetDate() > b.sheetDate(); });
    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    QList<QCheckBox *> boxes;
    for (const SheetSummary &sheet : ordered) {
        QString text = dayMonthYearText(sheet.sheetDate().date());
        // The author follows the date only for imported sheets that have one.
        if (sheet.isImported && !sheet.authorName().isEmpty())
            text += u" – "_s + sheet.authorName();
        auto *box = new QCheckBox(text);
        box->setObjectName(u"export-sheet-"_s + sheet.id);
        box->setChecked(true);
        listLayout->addWidget(box);
        boxes.append(box);
    }
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"export-sheets-list"_s);
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The dialog's own background behind the list, as behind the rest of its body.
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    // At most 320 pixels tall; longer lists scroll inside the dialog.
    scroll->setMaximumHeight(320);
    dialog.body().addWidget(scroll);
    intro->setBuddy(scroll);

    dialog.addCancelButton(u"Annulla"_s);
    QPushButton *accept = dialog.addMainButton(u"Esporta"_s);
    QObject::connect(accept, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Runs on every toggle. With all boxes ticked the button says "Esporta", otherwise it carries
    // the count: for example 2 of 5 gives "Esporta" plus sheetCount(2). With none ticked it is
    // disabled.
    const auto update = [&] {
        const auto ticked
            = std::count_if(boxes.cbegin(), boxes.cend(), [](QCheckBox *box) { return box->isChecked(); });
        accept->setEnabled(ticked > 0);
        accept->setText(ticked == boxes.size() ? u"Esporta"_s : u"Esporta %1"_s.arg(wording::sheetCount(ticked)));
    };
    for (QCheckBox *box : boxes)
        QObject::connect(box, &QCheckBox::toggled, &dialog, update);
    if (!boxes.isEmpty())
        boxes.first()->setFocus(Qt::OtherFocusReason);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QList<SheetSummary> chosen;
    // boxes and ordered share their indexes, so the chosen sheets come back newest first.
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        if (boxes[i]->isChecked())
            chosen.append(ordered[i]);
    }
    return chosen;
}

QString athleteBackupName(const SheetSummary &sheet, const QDate &day)
{
    // Built from the surname and name fields through athleteFileName, with "_", the day as
    // sheetDateText writes it and ".vlm" at the end.
    return athleteFileName(sheet.field(keys::cognome), sheet.field(keys::nome), u'_' + sheetDateText(day) + u".vlm"_s);
}

} // namespace velmora::backupDialogs
