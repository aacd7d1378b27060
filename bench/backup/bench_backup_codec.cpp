// Codec throughput beside the limit of its construction. Each 32 bytes of keystream cost one
// HMAC-SHA-256 over 20 bytes: two SHA-256 compressions of one 64-byte block once the pads
// are precomputed, so the keystream can run at most at a quarter of the bulk SHA-256 rate.
// Sealing and opening also run one bulk HMAC over the whole file (the tag), which brings
// their own ceiling down to a fifth of that rate.
#include "backup/backup_password.h"
#include "backup/base64.h"
#include "backup/hmac_keystream.h"
#include "backup/vlm_backup_codec.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <random>
#include <vector>

using namespace velmora;

namespace {

// Small enough for the allocator to reuse freed memory: the figures are the codec's, not page faults'.
constexpr qsizetype dataSize = 16 * 1024 * 1024;

const QByteArray &data()
{
    static const QByteArray bytes(dataSize, '\x5a');
    return bytes;
}

// OpenSSL's bulk SHA-256 rate in bytes per second, best of a few runs, over a buffer the cache
// holds: the compressions' rate, not the memory's.
double bulkSha256Rate()
{
    static const double rate = [] {
        const QByteArray buffer(64 * 1024, '\x5a');
        constexpr int rounds = 256;
        double best = 0;
        unsigned char digest[32];
        for (int run = 0; run < 5; ++run) {
            EVP_MD_CTX *context = EVP_MD_CTX_new();
            const auto start = std::chrono::steady_clock::now();
            EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
            for (int round = 0; round < rounds; ++round)
                EVP_DigestUpdate(context, buffer.constData(), std::size_t(buffer.size()));
            EVP_DigestFinal_ex(context, digest, nullptr);
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            EVP_MD_CTX_free(context);
            best = std::max(best, double(buffer.size()) * rounds / elapsed.count());
        }
        return best;
    }();
    return rate;
}

// Adds the limit and the share of it reached; `counter` is the rate's numerator in bytes.
void reportAgainstLimit(benchmark::State &state, double bytes)
{
    const double limit = bulkSha256Rate() / 4;
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["limit_MBps"] = limit / 1e6;
    state.counters["of_limit"] = benchmark::Counter(bytes / limit, benchmark::Counter::kIsRate);
}

// One derivation of a protected file's keys from its password with the costs files are written
// with: about half a second on one core is the aim (0.3 s to 1 s).
void BM_KeyDerivation(benchmark::State &state)
{
    const backup::BackupPassword password(QStringLiteral("una password di esempio"));
    const QByteArray salt(16, '\x11');
    for (auto _ : state)
        benchmark::DoNotOptimize(backup::deriveKeys(password, salt, backup::KdfParameters::defaults()));
    state.counters["MiB"] = backup::KdfParameters::defaults().memoryKiB / 1024.0;
    state.counters["passes"] = backup::KdfParameters::defaults().iterations;
}
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BulkSha256(benchmark::State &state)
{
    unsigned char digest[32];
    for (auto _ : state)
        EVP_Digest(data().constData(), std::size_t(data().size()), digest, nullptr, EVP_sha256(), nullptr);
    state.SetBytesProcessed(state.iterations() * data().size());
}
BENCHMARK(BM_BulkSha256)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Keystream(benchmark::State &state)
{
    const backup::HmacKeystream keystream(QByteArrayView("0123456789abcdef0123456789abcdef"));
    backup::HmacKeystream::Nonce nonce {};
    QByteArray out(dataSize, Qt::Uninitialized);
    for (auto _ : state) {
        keystream.apply(nonce, reinterpret_cast<const unsigned char *>(data().constData()),
            reinterpret_cast<unsigned char *>(out.data()), std::size_t(dataSize));
        benchmark::DoNotOptimize(out.data());
    }
    reportAgainstLimit(state, double(state.iterations()) * dataSize);
}
BENCHMARK(BM_Keystream)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The keystream of a file's piece split across threads, as sealing and opening run it: whether
// the threads pay on as many cores.
void BM_KeystreamOnThreads(benchmark::State &state)
{
    const backup::HmacKeystream keystream(QByteArrayView("0123456789abcdef0123456789abcdef"));
    backup::HmacKeystream::Nonce nonce {};
    QByteArray out(dataSize, Qt::Uninitialized);
    const int threads = int(state.range(0));
    for (auto _ : state) {
        keystream.applyAt(nonce, reinterpret_cast<const unsigned char *>(data().constData()),
            reinterpret_cast<unsigned char *>(out.data()), std::size_t(dataSize), 0, threads);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * dataSize);
}
BENCHMARK(BM_KeystreamOnThreads)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Encrypt(benchmark::State &state)
{
    const VlmBackupCodec codec;
    for (auto _ : state) {
        QByteArray file = codec.encrypt(data());
        benchmark::DoNotOptimize(file.data());
    }
    reportAgainstLimit(state, double(state.iterations()) * dataSize);
}
BENCHMARK(BM_Encrypt)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime(); // large files use every core

void BM_Decrypt(benchmark::State &state)
{
    const VlmBackupCodec codec;
    const QByteArray file = codec.encrypt(data());
    for (auto _ : state) {
        QByteArray plaintext = codec.decrypt(file);
        benchmark::DoNotOptimize(plaintext.data());
    }
    reportAgainstLimit(state, double(state.iterations()) * dataSize);
}
BENCHMARK(BM_Decrypt)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// A photo's Base64 as a backup carries it: its decoder against the two a Velmora build links
// anyway (Qt's, OpenSSL's), and the check a first reading makes without decoding.
const std::string &photoText()
{
    static const std::string text = [] {
        QByteArray photo(100 * 1024, Qt::Uninitialized);
        std::mt19937 random(7);
        for (char &byte : photo)
            byte = char(random());
        return photo.toBase64().toStdString();
    }();
    return text;
}

void BM_Base64Decode(benchmark::State &state)
{
    QByteArray out;
    for (auto _ : state) {
        if (!backup::base64::decode(photoText(), out))
            state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * qint64(photoText().size()));
}
BENCHMARK(BM_Base64Decode);

void BM_Base64DecodeQt(benchmark::State &state)
{
    const QByteArray text = QByteArray::fromStdString(photoText());
    for (auto _ : state) {
        const QByteArray::FromBase64Result result
            = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        if (!result)
            state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(result.decoded.data());
    }
    state.SetBytesProcessed(state.iterations() * qint64(photoText().size()));
}
BENCHMARK(BM_Base64DecodeQt);

void BM_Base64DecodeOpenSsl(benchmark::State &state)
{
    std::vector<unsigned char> out(photoText().size() / 4 * 3);
    for (auto _ : state) {
        if (EVP_DecodeBlock(
                out.data(), reinterpret_cast<const unsigned char *>(photoText().data()), int(photoText().size()))
            < 0)
            state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * qint64(photoText().size()));
}
BENCHMARK(BM_Base64DecodeOpenSsl);

void BM_Base64Check(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(backup::base64::isValid(photoText()));
    state.SetBytesProcessed(state.iterations() * qint64(photoText().size()));
}
BENCHMARK(BM_Base64Check);

} // namespace
