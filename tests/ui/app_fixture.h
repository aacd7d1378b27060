#pragma once

#include "app/app_window.h"
#include "models/athlete_sheet.h"
#include "models/technician.h"
#include "screens/home/athlete_grid.h"
#include "screens/home/athlete_model.h"
#include "screens/home/home_screen.h"
#include "support/fake_clock.h"
#include "support/fake_platform.h"
#include "support/test_database.h"
#include "widgets/transient_message.h"

#include <QList>
#include <QString>

#include <string>

namespace velmora::testing {

inline const Technician anna { QStringLiteral("Anna"), QStringLiteral("Bianchi") };

// A sheet of `surname` `name` dated `date`, updated at `minute` past a fixed hour.
AthleteSheet sheetOf(
    const QString &id, const QString &surname, const QString &name, const QString &date = {}, int minute = 0);

// Runs SQL on the shared connection.
void exec(const std::string &sql);

// The window over a fresh database holding `sheets`, with a technician unless told not to.
struct App {
    explicit App(const QList<AthleteSheet> &sheets = {}, bool withTechnician = true);

    // Shows the window and waits for the home screen to be ready.
    void start();

    HomeScreen &home() const { return window.home(); }
    AthleteGridView &view() const { return window.home().grid().view(); }
    AthleteModel &model() const { return window.home().athletes(); }
    QString message() const { return window.messages().text(); }
    int rowOf(const QString &sheetId) const { return model().rowOfSheet(sheetId); }

    void clickCard(const QString &sheetId) const;
    void clickBin(const QString &sheetId) const;

    TestDatabase database;
    FakePlatform platform;
    FakeClock clock { 1'736'245'800'000'000LL };
    AppWindow window { platform, clock };
};

} // namespace velmora::testing
