// Where the file dialogs open: the folder last used for that kind of file, else Documents, else
// the home folder; never the process's working folder, never a folder that is gone.
#include "platform/machine_settings.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace Qt::StringLiterals;

class TestDialogFolders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("HOME", QFile::encodeName(m_home->path()));
        qunsetenv("XDG_CONFIG_HOME");
        QStandardPaths::setTestModeEnabled(true);
    }

    void withoutDocuments_theHomeFolder()
    {
        QCOMPARE(dialogFolders::startFolder({ u"pdf"_s }), m_home->path());
        QVERIFY(dialogFolders::startFolder({ u"pdf"_s }) != QDir::currentPath());
    }

    void withDocuments_documents()
    {
        QVERIFY(QDir(m_home->path()).mkpath(u"Documents"_s));
        QCOMPARE(dialogFolders::startFolder({ u"vlm"_s }), m_home->filePath(u"Documents"_s));
    }

    // Each kind keeps its own folder; one that is gone is forgotten.
    void lastFolder_perKindOfFile()
    {
        QVERIFY(QDir(m_home->path()).mkpath(u"Documents"_s));
        QVERIFY(QDir(m_home->path()).mkpath(u"report"_s));
        QVERIFY(QDir(m_home->path()).mkpath(u"foto"_s));
        const QStringList pictures { u"jpg"_s, u"png"_s };
        dialogFolders::remember({ u"pdf"_s }, m_home->filePath(u"report/Rossi_Anna.pdf"_s));
        dialogFolders::remember(pictures, m_home->filePath(u"foto"_s));
        QCOMPARE(dialogFolders::startFolder({ u"pdf"_s }), m_home->filePath(u"report"_s));
        QCOMPARE(dialogFolders::startFolder(pictures), m_home->filePath(u"foto"_s));
        QCOMPARE(dialogFolders::startFolder({ u"vlm"_s }), m_home->filePath(u"Documents"_s));
        QVERIFY(QDir(m_home->filePath(u"report"_s)).removeRecursively());
        QCOMPARE(dialogFolders::startFolder({ u"pdf"_s }), m_home->filePath(u"Documents"_s));
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
};

QTEST_GUILESS_MAIN(TestDialogFolders)
#include "tst_dialog_folders.moc"
