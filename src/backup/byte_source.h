#pragma once

#include "velmora_export.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace velmora::backup {

// Bytes read by position: a backup file on disk, or one held in memory.
class VELMORA_EXPORT ByteSource {
public:
    virtual ~ByteSource();
    virtual qint64 size() const = 0;
    // Reads exactly `size` bytes from `offset` into `out`; throws Error when it cannot.
    virtual void read(qint64 offset, char *out, qint64 size) = 0;
};

// A regular file, read in the pieces asked for. A folder, a pipe or a device is refused
// before anything is read, with the cause in Italian.
class VELMORA_EXPORT FileSource final : public ByteSource {
public:
    explicit FileSource(const QString &path);
    ~FileSource() override;
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;
    qint64 size() const override { return m_size; }
    void read(qint64 offset, char *out, qint64 size) override;

private:
    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
};

class VELMORA_EXPORT MemorySource final : public ByteSource {
public:
    explicit MemorySource(QByteArray bytes) : m_bytes(std::move(bytes)) { }
    qint64 size() const override { return m_bytes.size(); }
    void read(qint64 offset, char *out, qint64 size) override;

private:
    QByteArray m_bytes;
};

} // namespace velmora::backup
