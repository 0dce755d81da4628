#pragma once
// GoogleTest printers for Qt value types, so failed expectations show readable text instead of
// raw bytes. tests/CMakeLists.txt force-includes this header into every test source, so each
// type prints the same way in every test program.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Printed as a C string with non-printable bytes escaped, since GBK bytes are not UTF-8.
inline void PrintTo(const QByteArray& b, std::ostream* os) {
    static const char hex[] = "0123456789ABCDEF";
    *os << '"';
    for (char c : b) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '"' && c != '\\') {
            *os << c;
        } else {
            *os << "\\x" << hex[u >> 4] << hex[u & 0xF];
        }
    }
    *os << '"';
}

inline void PrintTo(const QDate& d, std::ostream* os) {
    *os << (d.isValid() ? d.toString(Qt::ISODate).toStdString() : std::string("(invalid date)"));
}

inline void PrintTo(const QTime& t, std::ostream* os) {
    *os << (t.isValid() ? t.toString(Qt::ISODateWithMs).toStdString()
                        : std::string("(invalid time)"));
}

inline void PrintTo(const QDateTime& dt, std::ostream* os) {
    *os << (dt.isValid() ? dt.toString(Qt::ISODateWithMs).toStdString()
                         : std::string("(invalid date-time)"));
}
