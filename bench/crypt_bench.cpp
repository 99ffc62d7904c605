// Resource cipher and CRC throughput against their peers on one 4 MiB buffer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "data/crypt.h"

#ifdef HOPHOME_HAVE_OPENSSL
#define OPENSSL_SUPPRESS_DEPRECATED  // BF_* are deprecated in OpenSSL 3 but still the peer
#include <openssl/blowfish.h>
#endif

namespace {

constexpr size_t kBufferBytes = 4u << 20;
const unsigned char kKey[8] = {0x6B, 0x3F, 0x1D, 0x92, 0xC4, 0x7A, 0x08, 0x5E};

std::vector<unsigned char> randomBuffer() {
    std::vector<unsigned char> b(kBufferBytes);
    std::mt19937 rng(42);
    for (auto& c : b) c = static_cast<unsigned char>(rng());
    return b;
}

void BM_Decipher_Ours(benchmark::State& state) {
    std::vector<unsigned char> buf = randomBuffer();
    Crypt::bf cipher;
    cipher.SetKey(kKey, sizeof kKey);
    for (auto _ : state) {
        cipher.DecryptData(buf.data(), static_cast<unsigned>(buf.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBufferBytes);
}
BENCHMARK(BM_Decipher_Ours)->Unit(benchmark::kMillisecond);

#ifdef HOPHOME_HAVE_OPENSSL
void BM_Decipher_OpenSSL(benchmark::State& state) {
    std::vector<unsigned char> buf = randomBuffer();
    BF_KEY key;
    BF_set_key(&key, sizeof kKey, kKey);
    for (auto _ : state) {
        for (size_t i = 0; i < buf.size(); i += 8)
            BF_ecb_encrypt(&buf[i], &buf[i], &key, BF_DECRYPT);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBufferBytes);
}
BENCHMARK(BM_Decipher_OpenSSL)->Unit(benchmark::kMillisecond);
#endif

void BM_Crc16_Ours(benchmark::State& state) {
    const std::vector<unsigned char> buf = randomBuffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(Crypt::Crc16(buf.data(), static_cast<int>(buf.size())));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBufferBytes);
}
BENCHMARK(BM_Crc16_Ours)->Unit(benchmark::kMillisecond);

// The classic byte-at-a-time CRC-16/XMODEM with one 256-entry table.
struct ByteTable {
    uint16_t t[256];
    ByteTable() {
        for (int b = 0; b < 256; ++b) {
            uint16_t crc = static_cast<uint16_t>(b << 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
            t[b] = crc;
        }
    }
    uint16_t crc(const unsigned char* p, size_t n) const {
        uint16_t crc = 0;
        for (size_t i = 0; i < n; ++i)
            crc = static_cast<uint16_t>(t[p[i] ^ (crc >> 8)] ^ (crc << 8));
        return crc;
    }
};

void BM_Crc16_Table(benchmark::State& state) {
    const std::vector<unsigned char> buf = randomBuffer();
    const ByteTable table;
    if (table.crc(buf.data(), buf.size()) != Crypt::Crc16(buf.data(), static_cast<int>(buf.size())))
        state.SkipWithError("CRC values differ");
    for (auto _ : state) benchmark::DoNotOptimize(table.crc(buf.data(), buf.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBufferBytes);
}
BENCHMARK(BM_Crc16_Table)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::AddCustomContext("cores", std::to_string(std::thread::hardware_concurrency()));
    benchmark::AddCustomContext("decipher", "one thread, 4 blocks interleaved");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
