/*
 * Builds the whole page as one QString in memory (head with title and style, one th row, then td
 * rows), encodes it as UTF-8 and writes it into a PendingFile's temporary file. The target is
 * replaced through commit() only after write, flush and close all succeeded; on any earlier return
 * the PendingFile's destructor removes the temporary file. Status errors from create() and
 * commit() are passed on unchanged.
 */
#include "platform/sheets/html_table.h"

#include <QFile>
#include <QFileInfo>

#include "platform/sheets/pending_file.h"

namespace pelmora::sheets {

namespace {

QString cellText(const QString& text) {
    // Escaping runs before the line breaks are replaced, so the inserted <br> tags are not escaped
    // themselves; "\r\n" is replaced first so that it gives one <br> and not two.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    escaped.replace(u'\n', QStringLiteral("<br>"));
    escaped.replace(u'\r', QStringLiteral("<br>"));
    return escaped;
}

void appendRow(QString& html, const QStringList& cells, const QString& tag) {
    html += QStringLiteral("<tr>");
    for (const QString& cell : cells)
        html += u'<' + tag + u'>' + cellText(cell) + QStringLiteral("</") + tag + u'>';
    html += QStringLiteral("</tr>\n");
}

}  // namespace

Status writeHtmlTable(const QString& path, const QStringList& headers,
                      const QList<QStringList>& rows) {
    PendingFile pending(path);
    if (Status created = pending.create(); !created) return created;

    QString html =
        QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") +
        cellText(QFileInfo(path).completeBaseName()) +
        QStringLiteral(
            "</title>\n<style>\ntable { border-collapse: collapse; }\n"
            "th, td { border: 1px solid #808080; padding: 2px 4px; "
            "mso-number-format: \"\\@\"; }\n</style>\n</head>\n<body>\n<table>\n");
    appendRow(html, headers, QStringLiteral("th"));
    for (const QStringList& row : rows) appendRow(html, row, QStringLiteral("td"));
    html += QStringLiteral("</table>\n</body>\n</html>\n");

    QFile file(pending.tempPath());
    const QByteArray bytes = html.toUtf8();
    // A short write counts as a failure as much as a failed open or flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush())
        return Status::ioError("无法写入文件“" + path.toStdString() + "”");
    file.close();
    // Closing can still fail, so the error is checked once more after close().
    if (file.error() != QFileDevice::NoError)
        return Status::ioError("无法写入文件“" + path.toStdString() + "”");
    return pending.commit();
}

}  // namespace pelmora::sheets
