// Arbitrary bytes as a backup file must be refused with one of the codec's two messages;
// the same bytes as a plaintext must seal and open again, and no single flipped bit of the
// sealed file may open.
#include "models/error.h"
#include "backup/vlm_backup_codec.h"

#include <cstdio>
#include <cstdlib>

using namespace velmora;

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_vlm_codec: %s\n", what);
    std::abort();
}

bool isCodecMessage(const FormatError &error)
{
    const QString message = error.message();
    return message == QStringLiteral("File VLM non valido")
        || message == QStringLiteral("File VLM danneggiato o non autentico");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const VlmBackupCodec codec([&](unsigned char *buffer, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            buffer[i] = size > 0 ? data[i % size] : 0;
    });
    try {
        codec.decrypt(bytes);
    } catch (const FormatError &error) {
        if (!isCodecMessage(error))
            fail("refused with another message");
    }

    QByteArray sealed = codec.encrypt(bytes);
    if (sealed.size() != bytes.size() + VlmBackupCodec::overhead || codec.decrypt(sealed) != bytes)
        fail("a sealed plaintext did not open to itself");
    const qsizetype bit = size > 0 ? qsizetype(data[0]) * 131 % ((sealed.size() - 4) * 8) : 0;
    sealed[4 + bit / 8] = char(sealed[4 + bit / 8] ^ (1 << (bit % 8)));
    try {
        codec.decrypt(sealed);
        fail("a file with a flipped bit opened");
    } catch (const FormatError &error) {
        if (error.message() != QStringLiteral("File VLM danneggiato o non autentico"))
            fail("a flipped bit was refused with the wrong message");
    }
    return 0;
}
