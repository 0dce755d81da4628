#pragma once
// How the .xls reading process hands a sheet to the program over a pipe: a header, one record
// per cell with text, then one end record that carries the outcome of the read. Only a stream
// that ends with its end record counts; a process that dies half way leaves none.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QString>

#include "base/status.h"
#include "platform/sheets/sheet_reader.h"

namespace pelmora::sheets {

class SheetStreamWriter {
public:
    // Writes the header.
    explicit SheetStreamWriter(QIODevice& device);
    // Row and column from 1.
    void cell(int row, int column, const QString& text);
    // The end record; nothing is written after it.
    void finish(const Status& outcome);
    // False once a write has failed.
    bool ok() const { return stream_.status() == QDataStream::Ok; }

private:
    QDataStream stream_;
};

// Reads a whole stream of the file `path` (for messages). False, with `out` cleared, for a
// stream that is malformed, names a cell outside a sheet's bounds or lacks its end record, or
// whose end record is neither success nor a Corrupt, IoError or TooLarge failure with a message.
// Otherwise true, with `outcome` the status of the end record, or TooLarge when the cells pass
// the limits of sheet_data.h; `out` holds the cells when that status is ok and is cleared when
// it is not.
bool readSheetStream(const QByteArray& bytes, const QString& path, SheetData& out, Status& outcome);

}  // namespace pelmora::sheets
