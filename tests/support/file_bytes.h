#pragma once
// A file's bytes read and written whole, for tests that compare files before and after.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace pelmora::test {

// Empty when the file cannot be read.
inline QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file's content.
inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

}  // namespace pelmora::test
