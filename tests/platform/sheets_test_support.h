#pragma once
// Helpers shared by the spreadsheet tests.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>

#include "platform/sheets/sheet_reader.h"

namespace pelmora::sheets::testing {

inline QString fixture(const char* name) {
    return QStringLiteral(PELMORA_FIXTURES_DIR "/sheets/") + QString::fromUtf8(name);
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The used range must be exactly the expected rows (the widest row giving the column count)
// and every cell must hold the expected text.
inline void expectSheet(const SheetData& sheet, const QList<QStringList>& expected) {
    qsizetype columns = 0;
    for (const QStringList& row : expected) columns = std::max(columns, row.size());
    EXPECT_EQ(sheet.lastRow(), expected.size());
    EXPECT_EQ(sheet.lastColumn(), columns);
    for (int r = 0; r < expected.size(); ++r) {
        for (int c = 0; c < columns; ++c) {
            const QString want = c < expected[r].size() ? expected[r][c] : QString();
            EXPECT_EQ(sheet.cell(r + 1, c + 1), want) << "row " << r + 1 << ", column " << c + 1;
        }
    }
}

}  // namespace pelmora::sheets::testing
