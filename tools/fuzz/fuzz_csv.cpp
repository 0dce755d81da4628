// libFuzzer entry point: any bytes as a CSV file.

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pelmora::sheets::SheetData sheet;
    const auto status =
        pelmora::sheets::readCsv(pelmora::fuzz::inputFile(".csv", data, size), sheet);
    pelmora::fuzz::requireSoundOutcome(status, sheet);
    return 0;
}
