#pragma once
// Seeded mutation fuzzing inside the test suite: each harness replays its corpus (the files in
// tests/fixtures/fuzz/<kind>/: seeds and every input that once broke a reader) and then a fixed
// number of mutations of it. The same seed gives the same inputs on every run, so a failure in
// CI repeats on any machine. Longer runs for hunting: PELMORA_FUZZ_RUNS=<mutations per harness>
// and PELMORA_FUZZ_SEED=<number> in the environment.

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <utility>

namespace pelmora::test {

// The harness's number of mutations, unless PELMORA_FUZZ_RUNS says otherwise.
inline int fuzzRuns(int standard) {
    bool ok = false;
    const int runs = qEnvironmentVariableIntValue("PELMORA_FUZZ_RUNS", &ok);
    return ok && runs >= 0 ? runs : standard;
}

inline std::uint32_t fuzzSeed() {
    bool ok = false;
    const int seed = qEnvironmentVariableIntValue("PELMORA_FUZZ_SEED", &ok);
    return ok ? static_cast<std::uint32_t>(seed) : 20240305u;
}

// The files of one corpus folder (tests/fixtures/fuzz/<kind>), in name order.
inline QStringList fuzzCorpus(const char* kind) {
    const QDir dir(QStringLiteral(PELMORA_FIXTURES_DIR "/fuzz/") + QString::fromUtf8(kind));
    QStringList paths;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        paths.append(dir.filePath(name));
    return paths;
}

// Byte-level mutations in the manner of coverage-guided fuzzers, without the coverage: bit
// flips, boundary bytes and integers, inserted, erased, repeated and truncated ranges, and
// tokens of a dictionary that the format gives meaning to.
class Mutator {
public:
    explicit Mutator(std::uint32_t seed, QList<QByteArray> dictionary = {})
        : random_(seed), dictionary_(std::move(dictionary)) {}

    // A number below `bound` (bound > 0).
    std::uint32_t below(std::uint32_t bound) {
        return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(random_);
    }

    // One to four edits of `input`.
    QByteArray mutate(QByteArray bytes) {
        const std::uint32_t edits = 1 + below(4);
        for (std::uint32_t i = 0; i < edits; ++i) edit(bytes);
        return bytes;
    }

    // Any double: boundary values, NaN and infinities, or a random bit pattern.
    double anyDouble() {
        static const double special[] = {0.0,
                                         -0.0,
                                         0.5,
                                         1.0,
                                         -1.0,
                                         59.0,
                                         60.0,
                                         61.0,
                                         1462.0,
                                         2958465.0,
                                         2958465.9999999,
                                         2958466.0,
                                         -693593.0,
                                         -693594.0,
                                         1e15,
                                         1e300,
                                         -1e300,
                                         9.3e18,
                                         std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::denorm_min(),
                                         std::numeric_limits<double>::max()};
        const std::uint32_t pick = below(3);
        if (pick == 0) return special[below(std::size(special))];
        if (pick == 1) return std::uniform_real_distribution<double>(-1e6, 4e6)(random_);
        std::uint64_t bits = (std::uint64_t{random_()} << 32) | random_();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    qsizetype position(const QByteArray& bytes, bool orEnd = false) {
        const auto size = static_cast<std::uint32_t>(bytes.size() + (orEnd ? 1 : 0));
        return size == 0 ? 0 : below(size);
    }

    void edit(QByteArray& bytes) {
        static const char boundary[] = {'\0', '\x01', '\x7F', '\x80', '\xFF', '"', ',', '\n',
                                        '\r', '<',    '>',    '0',    '9',    '-', '.'};
        switch (below(bytes.isEmpty() ? 2 : 9)) {
            case 0:  // insert a byte
                bytes.insert(position(bytes, true), static_cast<char>(below(256)));
                break;
            case 1:  // insert a dictionary token
                if (!dictionary_.isEmpty())
                    bytes.insert(position(bytes, true), dictionary_[below(dictionary_.size())]);
                break;
            case 2: {  // flip a bit
                const qsizetype at = position(bytes);
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << below(8)));
                break;
            }
            case 3:  // a boundary byte
                bytes[position(bytes)] = boundary[below(sizeof boundary)];
                break;
            case 4: {  // a boundary integer, little-endian, of two or four bytes
                static const std::uint32_t values[] = {0,          1,          0x7F,      0x80,
                                                       0xFF,       0x7FFF,     0x8000,    0xFFFF,
                                                       0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
                const std::uint32_t value = values[below(std::size(values))];
                const qsizetype at = position(bytes);
                const int width = below(2) ? 4 : 2;
                for (int i = 0; i < width && at + i < bytes.size(); ++i)
                    bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
                break;
            }
            case 5: {  // erase a range
                const qsizetype at = position(bytes);
                bytes.remove(at, 1 + below(static_cast<std::uint32_t>(
                                         std::min<qsizetype>(bytes.size() - at, 64))));
                break;
            }
            case 6: {  // repeat a range somewhere else
                const qsizetype from = position(bytes);
                const qsizetype length = 1 + below(static_cast<std::uint32_t>(
                                                 std::min<qsizetype>(bytes.size() - from, 256)));
                bytes.insert(position(bytes, true), bytes.mid(from, length));
                break;
            }
            case 7:  // truncate
                bytes.truncate(position(bytes));
                break;
            default:  // overwrite with a dictionary token
                if (!dictionary_.isEmpty()) {
                    const QByteArray& token = dictionary_[below(dictionary_.size())];
                    const qsizetype at = position(bytes);
                    bytes.replace(at, std::min(token.size(), bytes.size() - at), token);
                }
                break;
        }
    }

    std::mt19937 random_;
    QList<QByteArray> dictionary_;
};

}  // namespace pelmora::test
