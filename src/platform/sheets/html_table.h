#pragma once
// The grid's export as a web page (".htm"): one plain HTML table that browsers show and that
// spreadsheet applications open as a sheet.

#include <QList>
#include <QString>
#include <QStringList>

#include "base/status.h"

namespace pelmora::sheets {

// Writes a UTF-8 HTML document (declared by <meta charset="utf-8">) holding one table: a row of
// `headers` as heading cells, then one row per entry of `rows`, each text in its own cell in
// order; a row shorter than the others gets no extra cells. Texts are escaped (&, <, >, ") and
// line breaks become <br>. Cells are marked as text for spreadsheet applications, so "010010"
// keeps its zeros when the page is opened as a sheet. The page's title is the file's base name.
// The file replaces an existing one only once it is complete; on failure no file is left and an
// existing one is unchanged. Errors as SheetWriter::saveAs: NotFound for a missing folder,
// InvalidArgument for an empty path, IoError when writing fails.
Status writeHtmlTable(const QString& path, const QStringList& headers,
                      const QList<QStringList>& rows);

}  // namespace pelmora::sheets
