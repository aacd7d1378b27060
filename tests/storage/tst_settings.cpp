/*
 * Qt Test cases for the settings key-value store and the stores built on it: the theme mode, the
 * branding (organization name and logo), and the technician whose name is stamped on sheets. Each
 * case first creates a TestDatabase, so every repository built inside it reaches a fresh file
 * through the shared connection, and that file goes away when the case ends. The cases write raw
 * settings values and read them back through the stores, or the other way round.
 */
#include "database/app_database.h"
#include "repositories/athlete_repository.h"
#include "repositories/settings_repository.h"
#include "repositories/technician_repository.h"
#include "services/branding_store.h"
#include "services/theme_store.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"

#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace velmora;
using namespace Qt::StringLiterals;

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void settings_readWrite()
    {
        testing::TestDatabase file;
        SettingsRepository settings;
        // A key that was never written reads as no value at all, not as an empty string.
        QCOMPARE(settings.read(u"theme_mode"_s), std::nullopt);
        settings.write(u"theme_mode"_s, u"light"_s);
        QCOMPARE(settings.read(u"theme_mode"_s), u"light"_s);
        settings.write(u"theme_mode"_s, u"dark"_s);
        QCOMPARE(settings.read(u"theme_mode"_s), u"dark"_s);
        // One row after two writes shows that the second write replaced the value rather than
        // adding another row.
        QCOMPARE(AppDatabase::instance().connection().execAndGet("SELECT count(*) FROM settings").getInt(), 1);
    }

    // Only the exact lowercase "dark" should load as dark. "Dark" loading as light shows that the
    // comparison is case-sensitive. Missing and unknown values fall back to light.
    void theme_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("dark");
        QTest::newRow("missing") << QString() << false;
        QTest::newRow("dark") << u"dark"_s << true;
        QTest::newRow("light") << u"light"_s << false;
        QTest::newRow("capital") << u"Dark"_s << false;
        QTest::newRow("other") << u"blue"_s << false;
    }
    void theme()
    {
        QFETCH(QString, stored);
        QFETCH(bool, dark);
        testing::TestDatabase file;
        // A null string marks the "missing" row, where nothing is written and load must cope with
        // an absent key.
        if (!stored.isNull())
            SettingsRepository().write(u"theme_mode"_s, stored);
        // The test compares against Dark only, so any non-dark result passes the false rows.
        QCOMPARE(ThemeStore().load() == ThemeMode::Dark, dark);
    }

    void theme_saveLoad()
    {
        testing::TestDatabase file;
        ThemeStore().save(ThemeMode::Dark);
        QCOMPARE(SettingsRepository().read(u"theme_mode"_s), u"dark"_s);
        QCOMPARE(ThemeStore().load(), ThemeMode::Dark);
        ThemeStore().save(ThemeMode::Light);
        QCOMPARE(SettingsRepository().read(u"theme_mode"_s), u"light"_s);
    }

    void branding_defaultsAndRoundTrip()
    {
        testing::TestDatabase file;
        // An empty database loads as a default-constructed BrandingSettings.
        QCOMPARE(BrandingStore().load(), BrandingSettings());
        const QByteArray logo("\x89PNG\r\n\x1a\n\x00\x01\xff", 11);
        // The organization is saved with spaces around it, and the stored value is expected to be
        // trimmed.
        BrandingStore().save(BrandingSettings(u"  Arcieri del Lago  "_s, logo));
        QCOMPARE(SettingsRepository().read(u"branding_organization"_s), u"Arcieri del Lago"_s);
        // The logo is stored as base64 text, read back as Latin-1.
        QCOMPARE(SettingsRepository().read(u"branding_logo"_s), QString::fromLatin1(logo.toBase64()));
        const BrandingSettings loaded = BrandingStore().load();
        QCOMPARE(loaded.organization(), u"Arcieri del Lago"_s);
        QCOMPARE(loaded.logoBytes(), logo);
        // The title joins "Velmora - " with the trimmed organization.
        QCOMPARE(loaded.title(), u"Velmora - Arcieri del Lago"_s);

        // Saving without a logo leaves the key present but empty, not absent, and that empty value
        // loads as no logo.
        BrandingStore().save(BrandingSettings(u"X"_s, std::nullopt));
        QCOMPARE(SettingsRepository().read(u"branding_logo"_s), QString());
        QCOMPARE(BrandingStore().load().logoBytes(), std::nullopt);
    }

    // A damaged logo costs the logo only: the organization still shows, and nothing stored
    // is rewritten by loading.
    void branding_invalidLogoReadsAsNoLogo_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not base64") << u"not*base64!"_s;
        QTest::newRow("missing padding") << u"iVBORw0KGgo"_s;
        QTest::newRow("stray padding") << u"iV=BORw0"_s;
    }
    // Each row stores a malformed base64 logo next to a valid organization.
    void branding_invalidLogoReadsAsNoLogo()
    {
        QFETCH(QString, stored);
        testing::TestDatabase file;
        SettingsRepository().write(u"branding_organization"_s, u"Arcieri del Lago"_s);
        SettingsRepository().write(u"branding_logo"_s, stored);
        const BrandingSettings branding = BrandingStore().load();
        QCOMPARE(branding.organization(), u"Arcieri del Lago"_s);
        QCOMPARE(branding.logoBytes(), std::nullopt);
        // Loading must not rewrite the damaged value. It reads back exactly as stored.
        QCOMPARE(SettingsRepository().read(u"branding_logo"_s), stored);
    }

    // Only a first name is stored, so the technician counts as incomplete and reads as nothing.
    // The sheet with no author stays unstamped.
    void technician_incompleteYieldsNothingAndTouchesNothing()
    {
        testing::TestDatabase file;
        AthleteSheet sheet = testing::fullSheet(1);
        sheet.setAuthor(QString(), QString());
        AthleteRepository().save(sheet);
        SettingsRepository().write(u"technician_first_name"_s, u"Laura"_s);
        QCOMPARE(TechnicianRepository().read(), std::nullopt);
        QCOMPARE(AthleteRepository().findAll().first().authorName(), QString());
    }

    void technician_saveTrimsAndStampsOnlySheetsWithoutAuthor()
    {
        testing::TestDatabase file;
        AthleteSheet none = testing::fullSheet(1);
        none.setAuthor(QString(), QString());
        AthleteSheet lastOnly = testing::fullSheet(2);
        lastOnly.setAuthor(QString(), u"Verdi"_s);
        AthleteSheet full = testing::fullSheet(3);
        // Pointers let the three sheets be iterated without copying them, and their ids are reused
        // for the lookups below.
        for (const auto *s : { &none, &lastOnly, &full })
            AthleteRepository().save(*s);

        // The padded names check trimming both in the stored settings and on the stamped sheets.
        TechnicianRepository().save(Technician { u"  Laura "_s, u" Bianchi  "_s });
        QCOMPARE(SettingsRepository().read(u"technician_first_name"_s), u"Laura"_s);
        QCOMPARE(SettingsRepository().read(u"technician_last_name"_s), u"Bianchi"_s);

        for (const auto &s : AthleteRepository().findAll()) {
            if (s.id() == none.id()) {
                QCOMPARE(s.authorFirstName(), u"Laura"_s);
                QCOMPARE(s.authorLastName(), u"Bianchi"_s);
                // Stamping an author keeps the sheet's update time unchanged.
                QCOMPARE(s.updatedAt(), none.updatedAt());
            } else if (s.id() == lastOnly.id()) {
                // A sheet with only a last name counts as attributed and keeps it.
                QCOMPARE(s.authorName(), u"Verdi"_s);
            } else {
                QCOMPARE(s.authorName(), full.authorName());
            }
        }
    }

    // Reading only reads; the start-up check then attributes the sheets of a version-1
    // database explicitly.
    void technician_readWritesNothingAttributionIsExplicit()
    {
        testing::TestDatabase file;
        TechnicianRepository().save(Technician { u"Laura"_s, u"Bianchi"_s });
        AthleteSheet legacy = testing::fullSheet(9);
        legacy.setAuthor(QString(), QString());
        AthleteRepository().save(legacy);
        // Reading the technician must leave the unattributed sheet untouched. Attribution happens
        // only through the explicit call below.
        const auto technician = TechnicianRepository().read();
        QCOMPARE(technician, (Technician { u"Laura"_s, u"Bianchi"_s }));
        QCOMPARE(AthleteRepository().findAll().first().authorName(), QString());
        TechnicianRepository().attributeUnattributedSheets(*technician);
        const AthleteSheet stamped = AthleteRepository().findAll().first();
        // The author name is the last name followed by the first name.
        QCOMPARE(stamped.authorName(), u"Bianchi Laura"_s);
        QCOMPARE(stamped.updatedAt(), legacy.updatedAt());
    }
};

// Builds main on a non-GUI application object, since these cases need no widgets.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
