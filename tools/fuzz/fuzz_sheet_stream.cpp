// libFuzzer entry point: any bytes as the output of the .xls helper program.

#include "fuzz_input.h"
#include "platform/sheets/sheet_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pelmora::sheets::SheetData sheet;
    pelmora::Status outcome;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (pelmora::sheets::readSheetStream(bytes, QStringLiteral("input.xls"), sheet, outcome))
        pelmora::fuzz::requireSoundOutcome(outcome, sheet);
    else
        pelmora::fuzz::require(sheet.lastRow() == 0, "a rejected stream leaves an empty sheet");
    return 0;
}
