#pragma once

#include "backup/backup_file.h"
#include "screens/home/password_dialogs.h"
#include "services/background_work.h"
#include "services/backup/backup_service.h"

#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

// Opens the backup file at `path` on `worker` and runs `work` on it there; a protected file
// asks the coach for its password first, and again after a wrong one, until it opens or the
// coach gives up (`cancelled`). `done` gets the opened file and what `work` returned; `failed`
// the message of any other failure. The password lives only as long as the job that uses it.
template<typename Result>
void openBackupAsking(BackgroundWork &worker, QWidget *parent, const QString &path,
    std::function<Result(OpenedBackup &)> work,
    std::function<void(const std::shared_ptr<OpenedBackup> &, const Result &)> done, std::function<void()> cancelled,
    std::function<void(QString)> failed, std::shared_ptr<backup::BackupPassword> password = {})
{
    struct Outcome {
        std::shared_ptr<OpenedBackup> backup;
        std::shared_ptr<Result> result;
        bool needsPassword = false;
        QString wrongPassword;
    };
    const bool withPassword = password != nullptr;
    worker.run<Outcome>(
        [path, work, password = std::move(password)]() mutable {
            Outcome outcome;
            try {
                outcome.backup = std::make_shared<OpenedBackup>(path, password.get());
            } catch (const backup::PasswordRequired &) {
                outcome.needsPassword = true;
                return outcome;
            } catch (const FormatError &error) {
                if (!password || error.message() != backup::wrongPasswordMessage())
                    throw;
                outcome.wrongPassword = error.message();
                return outcome;
            }
            password.reset();
            outcome.result = std::make_shared<Result>(work(*outcome.backup));
            return outcome;
        },
        [&worker, guard = QPointer<QWidget>(parent), path, work, done, cancelled, failed, withPassword](
            const Outcome &outcome) {
            if (outcome.backup) {
                done(outcome.backup, *outcome.result);
                return;
            }
            std::optional<backup::BackupPassword> typed = passwordDialogs::askForPassword(
                guard, QFileInfo(path).fileName(), withPassword ? outcome.wrongPassword : QString());
            if (!typed) {
                cancelled();
                return;
            }
            auto next = std::make_shared<backup::BackupPassword>(std::move(*typed));
            openBackupAsking<Result>(worker, guard, path, work, done, cancelled, failed, std::move(next));
        },
        failed);
}

} // namespace velmora
