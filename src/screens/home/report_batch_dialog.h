#pragma once

#include "models/sheet_summary.h"
#include "services/reports/report_batch.h"
#include "velmora_export.h"
#include "widgets/dialogs.h"

#include <optional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace velmora {

class Platform;

// What to do with the files of a batch that exist already; nothing: do not start.
VELMORA_EXPORT std::optional<reports::Overwrite> askOverwrite(QWidget *parent, const QStringList &existing);

// "Report PDF…" of the chosen athletes: the folder and the options (the latest sheet of each or
// all, compared with the one before or not, a file per sheet or one PDF, the full report or the
// card), then the progress ("12 di 30", "Annulla") while the window stays free, then what was
// made, where, with "Apri cartella", and which sheets failed and why. An existing file is
// never replaced without one question for the whole batch.
class VELMORA_EXPORT ReportBatchDialog final : public Dialog {
    Q_OBJECT
public:
    // `athletes`: the sheets of each chosen athlete; `all`: every sheet of the database, among
    // which the files are named; `chosen` says how they were chosen ("selezionati", "mostrati").
    ReportBatchDialog(Platform &platform, QList<QList<SheetSummary>> athletes, QList<SheetSummary> all,
        std::optional<QByteArray> logo, const QString &chosen, QWidget *parent = nullptr);
    ~ReportBatchDialog() override;

    reports::BatchOptions options() const;
    QString folder() const { return m_folder; }
    void setFolder(const QString &folder);
    bool isRunning() const;
    // The end of the last batch, once it has one.
    const std::optional<reports::BatchResult> &result() const { return m_result; }

    // The request the options make now, in the folder chosen.
    reports::BatchRequest request() const;

public Q_SLOTS:
    // "Crea report": asks about existing files, then starts.
    void create();
    void reject() override;

Q_SIGNALS:
    void batchFinished();

private:
    QWidget *buildOptions();
    QWidget *buildProgress();
    QWidget *buildEnd();
    void chooseFolder();
    void showPage(int page);
    void progressed(int done, int total, const QString &athlete);
    void finished(const reports::BatchResult &result);
    void failedToStart(const QString &message);
    void announce(QWidget *widget);

    Platform &m_platform;
    QList<QList<SheetSummary>> m_athletes;
    QList<SheetSummary> m_all;
    std::optional<QByteArray> m_logo;
    QString m_folder;
    reports::ReportBatch *m_batch;
    std::optional<reports::BatchResult> m_result;
    QString m_target;

    QWidget *m_pages;
    QLabel *m_chosen;
    QLabel *m_folderLabel;
    QButtonGroup *m_sheets;
    QCheckBox *m_compare;
    QButtonGroup *m_files;
    QButtonGroup *m_kind;
    QLabel *m_progressText;
    QProgressBar *m_progress;
    QLabel *m_current;
    QLabel *m_endText;
    QLabel *m_failures;
    QPushButton *m_cancel;
    QPushButton *m_create;
    QPushButton *m_stop;
    QPushButton *m_openFolder;
    QPushButton *m_close;
};

} // namespace velmora
