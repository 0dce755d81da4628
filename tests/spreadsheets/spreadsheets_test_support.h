#pragma once
// Helpers shared by the spreadsheets tests.

#include <gtest/gtest.h>

#include <QDir>
#include <QMap>
#include <QString>
#include <QXmlStreamReader>
#include <functional>

#include "engine/dataset.h"
#include "platform/seams.h"
#include "platform/sheets/xlsx_package.h"

namespace pelmora::spreadsheets::testing {

// The cells of a written workbook's first sheet by reference ("B3"), each with its type
// attribute as stored: "s" or "inlineStr" for texts, "" for numbers (dates included).
inline QMap<QString, QString> cellTypes(const QString& workbook) {
    sheets::XlsxPackage package;
    QByteArray xml;
    EXPECT_TRUE(package.open(workbook).isOk());
    EXPECT_TRUE(package.read(QStringLiteral("xl/worksheets/sheet1.xml"), xml).isOk());
    QMap<QString, QString> types;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("c"))
            types.insert(reader.attributes().value("r").toString(),
                         reader.attributes().value("t").toString());
    }
    return types;
}

// Files and folders in a folder, hidden ones included.
inline QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A prompter that runs a check at the moment each box is shown (to see what is on disk then)
// and records the texts.
class CheckingPrompter final : public platform::Prompter {
public:
    platform::Answer ask(platform::MessageKind kind, const QString& text, platform::Buttons) override {
        kinds.push_back(kind);
        texts << text;
        if (onAsk) onAsk(text);
        return platform::Answer::Ok;
    }
    std::function<void(const QString&)> onAsk;
    std::vector<platform::MessageKind> kinds;
    QStringList texts;
};

}  // namespace pelmora::spreadsheets::testing
