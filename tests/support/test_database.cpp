#include "support/test_database.h"

#include "database/app_database.h"

#include <QStandardPaths>

namespace velmora::testing {

TestDatabase::TestDatabase() : m_path(m_dir.filePath(QStringLiteral("velmora.sqlite")))
{
    QStandardPaths::setTestModeEnabled(true);
    AppDatabase::instance().useFile(m_path);
}

TestDatabase::~TestDatabase()
{
    AppDatabase::instance().useFile(std::nullopt);
}

} // namespace velmora::testing
