// Starting while another program holds the database: the window paints at once, never black,
// with "Apertura del database…" and a busy ring, and stays responsive while the opening waits
// on its worker; once the database opens the stored theme and branding apply, and when it does
// not, the failure page says why and nothing that would write a setting is offered.
#include "app/app_window.h"
#include "app/velmora_app.h"
#include "database/app_database.h"
#include "platform/machine_settings.h"
#include "services/branding_store.h"
#include "services/theme_store.h"
#include "ui/app_fixture.h"
#include "ui/ui_driver.h"
#include "widgets/busy_indicator.h"
#include "widgets/color_scheme.h"
#include "widgets/text_fields.h"
#include "widgets/theme_toggle.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <chrono>

using namespace velmora;
using namespace velmora::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Another program holding the database: a child process in an exclusive transaction.
class Holder {
public:
    // For `holdMs`, or until release() when 0.
    Holder(const QString &database, int holdMs)
    {
        QStringList arguments { database };
        if (holdMs > 0)
            arguments << QString::number(holdMs);
        m_process.start(QStringLiteral(DATABASE_HOLDER), arguments);
        m_process.waitForStarted();
    }
    ~Holder()
    {
        release();
        m_process.waitForFinished(5000);
    }
    bool waitUntilHeld() { return m_process.waitForReadyRead(10000) && m_process.readLine().trimmed() == "held"; }
    void release() { m_process.closeWriteChannel(); }
    bool hasEnded() const { return m_process.state() == QProcess::NotRunning; }

private:
    QProcess m_process;
};

// The first paint of a widget, from a start.
class FirstPaint final : public QObject {
public:
    FirstPaint(QWidget &widget, const QElapsedTimer &since) : m_since(since) { widget.installEventFilter(this); }
    qint64 at() const { return m_at; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_at < 0)
            m_at = m_since.elapsed();
        return false;
    }

private:
    const QElapsedTimer &m_since;
    qint64 m_at = -1;
};

} // namespace

class TestStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // The dark theme showed last: the first frame is dark before anything is read, and what is
    // measured is the waiting, not a change of theme.
    void init() { machineSettings().setValue(u"window/theme"_s, u"dark"_s); }

    void heldDatabase_windowPaintsAtOnce_data()
    {
        QTest::addColumn<bool>("releasedInTime");
        QTest::newRow("let go while the window waits") << true;
        QTest::newRow("held past the window's patience") << false;
    }
    void heldDatabase_windowPaintsAtOnce()
    {
        QFETCH(bool, releasedInTime);
        App app;
        BrandingStore().save(BrandingSettings(u"Arcieri del Lago"_s, std::nullopt));
        ThemeStore().save(ThemeMode::Dark);
        // Opened afresh by the start, as in a new process.
        AppDatabase::instance().useFile(app.database.path());
        Holder holder(app.database.path(), releasedInTime ? 1500 : 0);
        QVERIFY(holder.waitUntilHeld());
        if (!releasedInTime)
            app.window.root().setOpeningPatience(800ms);

        auto *loading = widget<QLabel>(&app.window, u"loading-text"_s);
        QElapsedTimer since;
        since.start();
        const FirstPaint painted(*loading, since);
        auto stalls = std::make_unique<EventLoopStalls>();
        app.window.resize(1000, 700);
        app.window.show();
        app.window.start();
        QTRY_VERIFY_WITH_TIMEOUT(painted.at() >= 0, 2000);
        QVERIFY2(painted.at() <= 100, qPrintable(u"first painted after %1 ms"_s.arg(painted.at())));
        QCOMPARE(loading->text(), u"Apertura del database…"_s);
        QVERIFY(widget<BusyIndicator>(&app.window, u"loading-indicator"_s)->isVisible());
        QVERIFY2(stalls->longest() <= 100, qPrintable(u"the window stalled %1 ms"_s.arg(stalls->longest())));
        // Painted in the theme it showed last, not black.
        QVERIFY(ColorScheme::current().dark);
        const QImage frame = app.window.grab().toImage();
        QCOMPARE(frame.pixel(frame.width() / 2, frame.height() - 20), ColorScheme::current().background.rgb());
        stalls = std::make_unique<EventLoopStalls>();
        // Nothing that writes a setting while none has been read.
        for (const char *name : { "organization-button", "logo-button" })
            QVERIFY(!widget<QPushButton>(&app.window, QString::fromLatin1(name))->isEnabled());
        QVERIFY(!widget<ThemeToggle>(&app.window, u"theme-toggle"_s)->isEnabled());

        if (releasedInTime) {
            QTRY_VERIFY_WITH_TIMEOUT(app.home().isReady(), 15000);
        } else {
            auto *failure = widget<QLabel>(&app.window, u"home-failure"_s);
            QTRY_VERIFY_WITH_TIMEOUT(failure->isVisible(), 15000);
            QVERIFY2(failure->text().contains(u"un altro programma lo sta usando"_s), qPrintable(failure->text()));
            QVERIFY(!failure->text().contains(app.database.path()));
            QVERIFY(!widget<QPushButton>(&app.window, u"organization-button"_s)->isEnabled());
            QCOMPARE(app.window.root().themeMode(), ThemeMode::Light);
            holder.release();
            QTRY_VERIFY(holder.hasEnded());
            click(widget<QPushButton>(&app.window, u"retry-button"_s));
            QTRY_VERIFY_WITH_TIMEOUT(app.home().isReady(), 15000);
        }
        QVERIFY2(stalls->longest() <= 100, qPrintable(u"the window stalled %1 ms"_s.arg(stalls->longest())));
        // The stored theme and branding, now that they could be read.
        QCOMPARE(app.window.root().themeMode(), ThemeMode::Dark);
        QVERIFY(ColorScheme::current().dark);
        QCOMPARE(app.window.windowTitle(), u"Velmora - Arcieri del Lago"_s);
        QVERIFY(widget<ThemeToggle>(&app.window, u"theme-toggle"_s)->isEnabled());
        onNextDialog([](QDialog *dialog) {
            QCOMPARE(widget<TextField>(dialog, u"organization-name"_s)->text(), u"Arcieri del Lago"_s);
            dialog->reject();
        });
        click(widget<QPushButton>(&app.window, u"organization-button"_s));
        QCOMPARE(BrandingStore().load().organization(), u"Arcieri del Lago"_s);
    }

    // Closing the window while the opening still waits ends the application at once.
    void closingWhileWaiting_endsAtOnce()
    {
        App app;
        AppDatabase::instance().useFile(app.database.path());
        Holder holder(app.database.path(), 0);
        QVERIFY(holder.waitUntilHeld());
        auto window = std::make_unique<AppWindow>(app.platform, app.clock);
        window->show();
        window->start();
        QTRY_VERIFY(window->root().isOpening());
        QVERIFY(window->close());
        QElapsedTimer gone;
        gone.start();
        window.reset();
        QVERIFY2(gone.elapsed() < 1000, qPrintable(u"%1 ms"_s.arg(gone.elapsed())));
    }
};

QTEST_MAIN(TestStart)
#include "tst_start.moc"
