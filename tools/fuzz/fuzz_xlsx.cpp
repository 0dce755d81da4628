// libFuzzer entry point: any bytes as an .xlsx workbook.

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pelmora::sheets::SheetData sheet;
    const auto status =
        pelmora::sheets::readXlsx(pelmora::fuzz::inputFile(".xlsx", data, size), sheet);
    pelmora::fuzz::requireSoundOutcome(status, sheet);
    return 0;
}
